// What each item of a mark came to, and why it failed.
#include "diff/marks.h"

#include <algorithm>

#include "diff/reason_parts.h"

namespace kospel {

namespace {

// Groups described in an item's reason; as in the verdict's line.
constexpr int GroupsDescribed = 3;

int scene_slots(const Verdict& v) { return std::clamp(v.expected_scenes, 1, MaxScenes); }

int slot_of(const Verdict& v, int scene) { return scene == EndScene ? scene_slots(v) - 1 : scene - 1; }

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

std::string times_text(int n) { return n == 1 ? "once" : std::to_string(n) + " times"; }

// Where a scene is, as a reason's beginning when the reference has several.
std::string place_of(const Verdict& v, int slot) {
    if (v.expected_scenes <= 1) return "";
    if (slot == scene_slots(v) - 1) return "at the end: ";
    return "at WAIT " + std::to_string(slot + 1) + ": ";
}

// Why the scene in the slot cannot be judged: the program never showed it,
// or showed no other; empty when it can.
std::string unseen_reason(const Verdict& v, const Judging& judging, int slot) {
    std::string ending = ending_reason(v, judging);
    if (!v.reported || v.read_failed) return ending;
    const SceneOutcome& outcome = v.outcomes[slot];
    // A program that waits more often than the reference shows it at its
    // end, whatever its pictures; one that waits less often fails the WAIT
    // it never showed.
    const bool waits_more = v.compared && v.actual_scenes > v.expected_scenes;
    if (!outcome.shown || (waits_more && slot == scene_slots(v) - 1)) {
        if (!ending.empty()) return ending;
        return "waits " + times_text(v.actual_scenes - 1) + " where the reference waits " +
               times_text(v.expected_scenes - 1);
    }
    if (outcome.picture.actual_drawn == 0 && outcome.picture.expected_drawn > 0) return "draws nothing";
    return "";
}

std::string scene_reason(const Verdict& v, const Judging& judging, int slot) {
    std::string unseen = unseen_reason(v, judging, slot);
    if (!unseen.empty()) return unseen;
    const SceneComparison& p = v.outcomes[slot].picture;
    if (!scene_fails(p, judging)) return "";
    std::vector<std::string> parts;
    picture_reasons(p, judging, parts);
    const std::string summary = difference_summary(p);
    if (!summary.empty()) parts.push_back(summary);
    return joined(parts);
}

std::string shapes_reason(const Verdict& v, const Judging& judging, int slot) {
    std::string unseen = unseen_reason(v, judging, slot);
    if (!unseen.empty()) return unseen;
    const SceneOutcome& outcome = v.outcomes[slot];
    // Right colour by colour is right whatever the colours.
    if (!scene_fails(outcome.picture, judging) || !scene_fails(outcome.shapes, judging)) return "";
    const SceneComparison& p = outcome.shapes;
    std::vector<std::string> parts;
    for (int i = 0; i < p.kept && i < GroupsDescribed; ++i) {
        const Group& g = p.groups[i];
        if (!g.missing) parts.push_back("not expected: " + shape_of(g));
        else if (judging.hide_reference) parts.push_back("something is missing near " + part_of_picture(g));
        else parts.push_back("missing: " + shape_of(g));
    }
    const int left = p.group_count - std::min(p.kept, GroupsDescribed);
    if (left > 0) parts.push_back(std::to_string(left) + (left == 1 ? " more difference" : " more differences"));
    // The ink beyond the reference's, told as the verdict tells it: the
    // shapes' comparison has no groups of colours nor a background to tell.
    SceneComparison ink = p;
    ink.kept = 0;
    ink.group_count = 0;
    picture_reasons(ink, judging, parts);
    const std::string summary = difference_summary(p);
    if (!summary.empty()) parts.push_back(summary);
    return joined(parts);
}

// The groups that a colour explains: those of the colour, or with another
// in their place; the missing first, as they say what was expected.
std::string colour_groups(const SceneComparison& p, const Judging& judging, int colour) {
    std::vector<std::string> parts;
    for (const bool missing : {true, false}) {
        for (int i = 0; i < p.kept && static_cast<int>(parts.size()) < GroupsDescribed; ++i) {
            const Group& g = p.groups[i];
            if (g.missing != missing || g.pixels <= judging.max_group) continue;
            const bool wrong = g.other >= 0 && (colour < 0 || g.colour == colour || g.other == colour);
            const bool of_colour = colour >= 0 && g.colour == colour;
            // A place in another colour is told once, by its missing group.
            if (!missing && g.other >= 0 && !parts.empty()) continue;
            if (wrong || of_colour) parts.push_back(group_text(g, judging.hide_reference));
        }
    }
    return joined(parts);
}

std::string colours_reason(const Verdict& v, const Judging& judging, int slot) {
    std::string unseen = unseen_reason(v, judging, slot);
    if (!unseen.empty()) return unseen;
    const SceneComparison& p = v.outcomes[slot].picture;
    std::vector<std::string> parts;
    if (!p.background_matches)
        parts.push_back("the background is " + colour_text(p.actual_background) + " where " +
                        colour_text(p.expected_background) + " is expected");
    if (p.largest_wrong_colour > judging.max_group) {
        const std::string groups = colour_groups(p, judging, -1);
        parts.push_back(groups.empty() ? "lines of another colour than expected" : groups);
    }
    return joined(parts);
}

std::string colour_reason(const Verdict& v, const Judging& judging, int slot, int colour) {
    std::string unseen = unseen_reason(v, judging, slot);
    if (!unseen.empty()) return unseen;
    const SceneComparison& p = v.outcomes[slot].picture;
    if (p.largest_of_colour[colour] <= judging.max_group) return "";
    const std::string groups = colour_groups(p, judging, colour);
    return groups.empty() ? "the " + colour_text(colour) + " ink differs" : groups;
}

// An item about one scene or every one: the first scene that fails it.
template <typename Reason>
std::string over_scenes(const Verdict& v, int scene, Reason reason) {
    if (scene != EveryScene) return reason(slot_of(v, scene));
    for (int slot = 0; slot < scene_slots(v); ++slot) {
        const std::string text = reason(slot);
        if (!text.empty()) return place_of(v, slot) + text;
    }
    return "";
}

std::string rule_reason(const Verdict& v, const Judging& judging, const Item& item) {
    if (!v.compared) return ending_reason(v, judging);
    const Uses& r = item.rule;
    if (item.kind == ItemKind::Require) {
        const Uses lacking{r.features & ~v.uses.features, r.commands & ~v.uses.commands};
        if ((lacking.features | lacking.commands) == 0) return "";
        return "does not use " + uses_text(lacking, judging.commands) + ", as the exercise asks";
    }
    const Uses used{r.features & v.uses.features, r.commands & v.uses.commands};
    if ((used.features | used.commands) == 0) return "";
    return "uses " + uses_text(used, judging.commands) + ", which the exercise does not allow";
}

std::string trace_item_reason(const Verdict& v, const Judging& judging) {
    std::string ending = ending_reason(v, judging);
    if (!ending.empty()) return ending;
    if (!v.compared || !judging.trace) return "the trace was not compared";
    return v.trace.differs ? trace_reason(v, judging) : "";
}

std::string item_reason(const Verdict& v, const Judging& j, const Item& item) {
    switch (item.kind) {
    case ItemKind::Scene: return scene_reason(v, j, slot_of(v, item.scene == EveryScene ? EndScene : item.scene));
    case ItemKind::Shapes: return over_scenes(v, item.scene, [&](int slot) { return shapes_reason(v, j, slot); });
    case ItemKind::Colours: return over_scenes(v, item.scene, [&](int slot) { return colours_reason(v, j, slot); });
    case ItemKind::Colour:
        return over_scenes(v, item.scene, [&](int slot) { return colour_reason(v, j, slot, item.colour); });
    case ItemKind::Require:
    case ItemKind::Forbid: return rule_reason(v, j, item);
    case ItemKind::Trace: return trace_item_reason(v, j);
    }
    return "an item of no kind";
}

// A rule's words one by one, each an item of its own.
void add_rule_items(const Uses& rules, ItemKind kind, const Judging& judging, std::vector<Item>& items) {
    const auto add = [&](Uses one) {
        const std::string what = uses_text(one, judging.commands);
        const std::string name = kind == ItemKind::Require ? "uses " + what : "does not use " + what;
        items.push_back(Item{kind, name, 1, EveryScene, 0, one, 0});
    };
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((rules.features & bit) != 0) add(Uses{bit, 0});
    }
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((rules.commands & bit) != 0) add(Uses{0, bit});
    }
}

}  // namespace

std::vector<Item> default_items(int scenes, const Judging& judging) {
    std::vector<Item> items;
    for (int scene = 1; scene <= scenes && scene <= MaxScenes; ++scene) {
        const bool end = scene == scenes || scene == MaxScenes;
        std::string name = scenes == 1 ? "the picture"
                           : end       ? "the picture at the end"
                                       : "the picture at WAIT " + std::to_string(scene);
        items.push_back(Item{ItemKind::Scene, name, 1, end ? EndScene : scene, 0, Uses{}, 0});
    }
    items.push_back(Item{ItemKind::Shapes, "the shapes, whatever their colours", 1, EveryScene, 0, Uses{}, 0});
    items.push_back(Item{ItemKind::Colours, "the colours", 1, EveryScene, 0, Uses{}, 0});
    add_rule_items(judging.rules.required, ItemKind::Require, judging, items);
    add_rule_items(judging.rules.forbidden, ItemKind::Forbid, judging, items);
    if (judging.trace) items.push_back(Item{ItemKind::Trace, "the trace", 1, EveryScene, 0, Uses{}, 0});
    return items;
}

bool needs_shapes(const std::vector<Item>& items) {
    return std::any_of(items.begin(), items.end(), [](const Item& item) { return item.kind == ItemKind::Shapes; });
}

bool check_item_scenes(const std::vector<Item>& items, int scenes, int* line, std::string* problem) {
    for (const Item& item : items) {
        if (item.scene == EveryScene || item.scene == EndScene) continue;
        // A scene at a WAIT: the end is named "end".
        const int waits = std::min(scenes, MaxScenes) - 1;
        if (item.scene >= 1 && item.scene <= waits) continue;
        *line = item.line;
        *problem = "scene " + std::to_string(item.scene) + " is not a WAIT of the reference, which " +
                   (waits == 0 ? std::string("never waits") : "waits " + times_text(waits)) +
                   " (the last picture is \"end\")";
        return false;
    }
    return true;
}

Marks mark_of(const Verdict& verdict, const Judging& judging, const std::vector<Item>& items) {
    Marks mark{{}, 0, 0};
    for (const Item& item : items) {
        std::string reason = item_reason(verdict, judging, item);
        const bool passed = reason.empty();
        // What the diagnostics found behind the failure explains each item
        // it fails.
        if (!passed && verdict.reported && verdict.cause[0] != '\0') reason += std::string("; ") + verdict.cause;
        mark.items.push_back(ItemResult{item.name, item.points, passed, passed ? item.points : 0, std::move(reason)});
        mark.total += item.points;
        if (passed) mark.earned += item.points;
    }
    return mark;
}

}  // namespace kospel
