// Reading a rubric with toml++: a rubric that does not parse is the
// teacher's to mend, told with its line, never a crash.
#include "diff/rubric_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <toml++/toml.h>

#include "diff/verdict.h"

namespace kospel {

namespace {

// Far beyond any rubric: a file this long was named by mistake.
constexpr std::size_t MaxRubricBytes = 1 << 20;

// ORDER ItemKind: the key that gives an item its kind, by kind; "scene" alone
// makes an item of a scene's picture.
constexpr const char* KindKeys[] = {"scene", "shapes", "colours", "colour", "require", "forbid", "trace"};

// toml++ keeps where each parsed node begins, with lines counted from 1, which leaves 0 free to
// stand for the file as a whole.
int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// The result is false whatever is passed, so a reader can fill in the problem and leave in one
// statement. The problem is written without a null check: callers must pass a real one.
bool refuse(RubricProblem* problem, int line, std::string text) {
    *problem = RubricProblem{line, std::move(text)};
    return false;
}

// A scene as an item names it: a WAIT's number from 1, or "end".
bool read_scene(const toml::node& node, int* scene, RubricProblem* problem) {
    // as_string gives null for a node of another type, so the pointer is tested before its text.
    // "end" is matched exactly, unlike a colour's name, which is lowered first.
    if (const auto* text = node.as_string(); text != nullptr && text->get() == "end") {
        *scene = EndScene;
        return true;
    }
    // The range is tested on TOML's 64-bit integer before the cast, so a huge number is refused
    // and cannot wrap into a valid scene.
    if (const auto* number = node.as_integer(); number != nullptr && number->get() >= 1 && number->get() <= MaxScenes) {
        *scene = static_cast<int>(number->get());
        return true;
    }
    return refuse(problem, line_of(node),
                  "scene takes the number of a WAIT, from 1 to " + std::to_string(MaxScenes) + ", or \"end\"");
}

// A colour by its number or its name, in any case.
bool read_colour(const toml::node& node, int* colour, RubricProblem* problem) {
    // Only a TOML integer counts as a number here: 12 is taken, while 12.0 is a float and falls
    // through to the refusal.
    if (const auto* number = node.as_integer(); number != nullptr && number->get() >= 0 && number->get() <= 15) {
        *colour = static_cast<int>(number->get());
        return true;
    }
    if (const auto* text = node.as_string(); text != nullptr) {
        std::string wanted = text->get();
        // Only A to Z are lowered, by hand, so the result does not hang on the locale.
        for (char& c : wanted) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (int n = 0; n < 16; ++n) {
            // colour_text writes a name as "light red (12)", and cutting at " (" leaves "light
            // red" to compare. Only the teacher's text is lowered, so a palette name must be in
            // lower case to be found, and the " (" must stay in that format.
            const std::string named = colour_text(n);
            if (named.substr(0, named.find(" (")) == wanted) {
                *colour = n;
                return true;
            }
        }
    }
    return refuse(problem, line_of(node), "colour takes a colour's number, 0 to 15, or its name, as \"light red\"");
}

// A false is refused just like a value of another type: a key of this sort is either given as true
// or left out.
bool read_true(const toml::node& node, const char* key, RubricProblem* problem) {
    if (const auto* flag = node.as_boolean(); flag != nullptr && flag->get()) return true;
    return refuse(problem, line_of(node), std::string(key) + " takes true");
}

// Splits the text at its commas and lets add_rule gather each piece into the one rule. After a
// refusal the rule may already hold the pieces before the bad one; the caller then drops the whole
// item.
bool read_rule(const toml::node& node, const char* key, const CommandEntry* commands, Uses* rule,
               RubricProblem* problem) {
    const auto* text = node.as_string();
    const std::string words = text != nullptr ? text->get() : "";
    std::size_t start = 0;
    while (text != nullptr && start <= words.size()) {
        // With no comma left, find gives npos and min turns it into the text's end. For
        // "loop,GOTO" the pieces end at 4 and 9, and start goes 0, 5, 10. Pieces are not trimmed,
        // and an empty text still hands one empty piece to add_rule.
        const std::size_t comma = std::min(words.find(',', start), words.size());
        if (!add_rule(words.substr(start, comma - start), commands, *rule)) break;
        start = comma + 1;
    }
    // start passes the end only once the last piece was accepted; a break leaves it at or before
    // the end, which is how a refused word is told from a finished list.
    if (text != nullptr && start > words.size()) return true;
    return refuse(problem, line_of(node),
                  std::string(key) +
                      " takes subroutine, loop, conditional or a command's name, several joined by "
                      "commas");
}

// A name the learner reads, when the teacher gives none.
std::string name_for(const Item& item, const CommandEntry* commands) {
    // An item of every scene gets no place in its name; the others end like "the shapes at WAIT 2"
    // or "the shapes at the end".
    const std::string where = item.scene == EveryScene ? ""
                              : item.scene == EndScene ? " at the end"
                                                       : " at WAIT " + std::to_string(item.scene);
    switch (item.kind) {
    case ItemKind::Scene: return "the picture" + where;
    case ItemKind::Shapes: return "the shapes" + where;
    case ItemKind::Colours: return "the colours" + where;
    case ItemKind::Colour: return "the " + colour_text(item.colour) + " lines" + where;
    case ItemKind::Require: return "uses " + uses_text(item.rule, commands);
    case ItemKind::Forbid: return "does not use " + uses_text(item.rule, commands);
    case ItemKind::Trace: return "the trace";
    }
    return "an item";
}

// Reads the keys in whatever order the table gives them, so checks that need two keys together
// wait until the loop is over. The item is filled in place and is complete only when the result is
// true.
bool read_item(const toml::table& table, const CommandEntry* commands, Item& item, RubricProblem* problem) {
    const int line = line_of(table);
    // Starts as an item of every scene's picture. The Scene kind stays unless another kind's key
    // is met, so an item with scene alone needs no case of its own. The values go by position and
    // must follow the order of Item's fields.
    item = Item{ItemKind::Scene, "", 0, EveryScene, 0, Uses{}, line};
    bool has_points = false;
    bool has_scene = false;
    const char* kind_key = nullptr;
    int kind_line = 0;
    for (auto&& [key, node] : table) {
        const std::string name(key.str());
        bool kind = false;
        // Starts at 1 because "scene" may stand beside another kind and is read further down.
        for (std::size_t k = 1; k < std::size(KindKeys); ++k) {
            if (name != KindKeys[k]) continue;
            // Told at the second of the two as the file has them (a table
            // keeps its keys in their names' order).
            if (kind_key != nullptr) {
                const bool later = line_of(node) > kind_line;
                return refuse(problem, std::max(line_of(node), kind_line),
                              "an item is about one thing: " + (later ? std::string(kind_key) : name) + " and " +
                                  (later ? name : std::string(kind_key)) + " are two");
            }
            kind_key = KindKeys[k];
            kind_line = line_of(node);
            // The index is the kind, so KindKeys and ItemKind must change together.
            item.kind = static_cast<ItemKind>(k);
            kind = true;
            bool read = true;
            switch (item.kind) {
            case ItemKind::Shapes:
            case ItemKind::Colours:
            case ItemKind::Trace: read = read_true(node, KindKeys[k], problem); break;
            case ItemKind::Colour: read = read_colour(node, &item.colour, problem); break;
            case ItemKind::Require:
            case ItemKind::Forbid: read = read_rule(node, KindKeys[k], commands, &item.rule, problem); break;
            case ItemKind::Scene: break;
            }
            if (!read) return false;
        }
        if (kind) continue;
        if (name == "name") {
            const auto* text = node.as_string();
            // An empty name is refused because an empty item.name is the sign, after the loop,
            // that none was given.
            if (text == nullptr || text->get().empty()) return refuse(problem, line_of(node), "name takes some text");
            item.name = text->get();
        } else if (name == "points") {
            // value<double> also takes a TOML integer, so 4 and 4.5 both do. TOML can write inf
            // and nan, and nan would pass both comparisons, hence isfinite.
            const std::optional<double> points = node.value<double>();
            if (!points || !std::isfinite(*points) || *points <= 0 || *points > 1000000)
                return refuse(problem, line_of(node), "points takes a number above 0");
            item.points = *points;
            has_points = true;
        } else if (name == "scene") {
            if (!read_scene(node, &item.scene, problem)) return false;
            has_scene = true;
        } else {
            // An unknown key stops the reading, so a misspelt one is told to the teacher instead
            // of being passed over.
            return refuse(problem, line_of(node),
                          "an item has no key '" + name +
                              "': it takes name, points, and scene, shapes, colours, colour, require, forbid or trace");
        }
    }
    if (kind_key == nullptr && !has_scene)
        return refuse(problem, line,
                      "the item says nothing it is about: give it scene, shapes, colours, colour, require, forbid or "
                      "trace");
    // A kind other than Scene is set only together with kind_key, so the pointer is not null when
    // the message uses it.
    if (has_scene && (item.kind == ItemKind::Require || item.kind == ItemKind::Forbid || item.kind == ItemKind::Trace))
        return refuse(problem, line, std::string("scene has no place beside ") + kind_key);
    if (!has_points) return refuse(problem, line, "the item gives no points");
    // The name is made last because it is built from the kind, scene, colour and rule, which must
    // all have been read.
    if (item.name.empty()) item.name = name_for(item, commands);
    return true;
}

}  // namespace

// Stops at the first problem. items is emptied at the start but may hold the items before the bad
// one after a failure, so callers go by the result.
bool parse_rubric(std::string_view text, const CommandEntry* commands, std::vector<Item>& items,
                  RubricProblem* problem) {
    items.clear();
    toml::table top;
    try {
        top = toml::parse(text);
    } catch (const toml::parse_error& error) {
        return refuse(problem, static_cast<int>(error.source().begin.line), std::string(error.description()));
    }
    // Stray keys are looked for before the list itself, so a file holding only a misspelt table is
    // told that name and its line, not that items are missing.
    for (auto&& [key, node] : top) {
        if (key.str() != "item")
            return refuse(problem, line_of(node),
                          "a rubric holds only [[item]] tables, not '" + std::string(key.str()) + "'");
    }
    const toml::array* list = top["item"].as_array();
    if (list == nullptr) {
        // as_array gives null both for no item at all and for one that is not a list; looking the
        // key up again tells the two apart.
        const toml::node* node = top.get("item");
        return refuse(problem, node != nullptr ? line_of(*node) : 0,
                      node != nullptr ? "item must be a list of tables: [[item]]" : "the rubric gives no items");
    }
    for (const toml::node& node : *list) {
        const toml::table* table = node.as_table();
        // A list such as item = [1, 2] is an array too, so each element is checked to be a table.
        if (table == nullptr) return refuse(problem, line_of(node), "item must be a list of tables: [[item]]");
        Item item{};
        if (!read_item(*table, commands, item, problem)) return false;
        items.push_back(std::move(item));
    }
    // Reached by item = [], a list that is there but empty.
    if (items.empty()) return refuse(problem, 0, "the rubric gives no items");
    return true;
}

bool read_rubric(const std::string& path, const CommandEntry* commands, std::vector<Item>& items,
                 RubricProblem* problem) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse(problem, 0, "cannot be read");
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails, yet gcount still tells how many bytes
    // arrived. A file of 5000 bytes comes as 4096, then 904, then 0, which ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Tested after every block, so a huge file is given up at most one buffer past the limit
        // instead of being read whole.
        if (text.size() > MaxRubricBytes) return refuse(problem, 0, "is longer than 1 MB, too long for a rubric");
    }
    // Reaching the end sets only the eof and fail bits; bad means the reading itself broke, and
    // half a text must not be parsed.
    if (file.bad()) return refuse(problem, 0, "cannot be read");
    return parse_rubric(text, commands, items, problem);
}

}  // namespace kospel
