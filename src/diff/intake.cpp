// Walking the folders of a class.
#include "diff/intake.h"

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include <sys/stat.h>

#include "diff/program_file.h"

namespace kospel {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name without the extension of its last part; a hidden file's leading
// dot is no extension.
std::string without_extension(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot <= start ? name : name.substr(0, dot);
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool all_digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a file turned away looks like an answer, so that its learner is
// told of it rather than counted as having handed nothing in.
bool looks_like_a_program(const std::string& name) { return lower(name).find(".kos") != std::string::npos; }

// The learner a file at the top of a folder stands for, named as the file is
// up to its .kos ("anna.kos.txt" is anna's).
std::string learner_of_file(const std::string& name) {
    const std::size_t at = lower(name).find(".kos");
    return at == std::string::npos || at == 0 ? without_extension(name) : name.substr(0, at);
}

// Why a file of a folder is not a program to check.
std::string reason_not_taken(const std::string& name) {
    const std::string low = lower(name);
    if (low.size() > 8 && low.compare(low.size() - 8, 8, ".kos.txt") == 0)
        return "its name ends in .txt after .kos (saved as text by an editor?)";
    return "its name does not end in .kos";
}

// The entries of a folder in the order of their names; false with the
// system's reason when it cannot be read.
bool entries_of(const std::string& folder, std::vector<std::string>& names, std::string* reason) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) {
        *reason = std::strerror(error);
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// The real path, links and dots resolved; empty when it cannot be had.
std::string real_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved == nullptr ? std::string() : std::string(resolved.get());
}

// The folder itself counts as inside: a link back to it is a link to a
// folder, told as such.
bool lies_inside(const std::string& target, const std::string& scope) {
    if (scope == "/" || target == scope) return true;
    return target.size() > scope.size() && target.compare(0, scope.size(), scope) == 0 && target[scope.size()] == '/';
}

// A learner's folder, or the folder given: where a link may lead.
struct Scope {
    std::string real;   // its real path
    const char* words;  // how a reason names it
};

enum class Entry { Folder, File, Skip };

// What one entry of a folder is, by its own kind and, for a symbolic link,
// its target's; a skipped one's reason names nothing of what a link holds.
Entry look_at(const std::string& path, const std::string& name, const Scope& scope, struct stat& status,
              std::string* reason) {
    if (lstat(path.c_str(), &status) != 0) {
        *reason = std::string("cannot be read: ") + std::strerror(errno);
        return Entry::Skip;
    }
    if (name[0] == '.') {
        *reason = S_ISDIR(status.st_mode) ? "a hidden folder" : "a hidden file";
        return Entry::Skip;
    }
    if (S_ISLNK(status.st_mode)) {
        const std::string target = real_path(path);
        if (target.empty()) {
            *reason = "a symbolic link to nothing that can be read";
            return Entry::Skip;
        }
        if (!lies_inside(target, scope.real)) {
            *reason = std::string("a symbolic link that leads out of ") + scope.words;
            return Entry::Skip;
        }
        if (stat(target.c_str(), &status) != 0) {
            *reason = std::string("cannot be read: ") + std::strerror(errno);
            return Entry::Skip;
        }
        if (S_ISDIR(status.st_mode)) {
            *reason = "a symbolic link to a folder, which is not followed";
            return Entry::Skip;
        }
    }
    if (S_ISDIR(status.st_mode)) return Entry::Folder;
    if (!S_ISREG(status.st_mode)) {
        *reason = std::string("not a regular file but ") + file_kind_name(status.st_mode);
        return Entry::Skip;
    }
    if (!has_program_extension(name)) {
        *reason = reason_not_taken(name);
        return Entry::Skip;
    }
    return Entry::File;
}

int64_t modified_of(const struct stat& status) {
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(status.st_mtim.tv_nsec);
}

// A walk through one operand folder.
struct Walk {
    Intake& intake;
    std::string reference_name;  // the reference's name without its extension, in lower case
    dev_t reference_device;
    ino_t reference_inode;
    bool has_reference;
};

// What one learner's folder gave.
struct LearnerFinds {
    std::vector<Program> programs;
    std::vector<std::string> turned;  // "inside: reason" for what looked like an answer
};

bool is_reference(const Walk& walk, const struct stat& status) {
    return walk.has_reference && status.st_dev == walk.reference_device && status.st_ino == walk.reference_inode;
}

// The programs below a learner's folder. under is the path below the folder
// first given, inside the path below the learner's folder.
void walk_learner(Walk& walk, const std::string& folder, const std::string& under, const std::string& inside,
                  const std::string& learner, const Scope& scope, int depth, LearnerFinds& finds) {
    std::vector<std::string> names;
    std::string reason;
    if (!entries_of(folder, names, &reason)) {
        walk.intake.skipped.push_back({folder + "/", "cannot be read: " + reason});
        finds.turned.push_back((inside.empty() ? std::string(".") : inside) + "/: cannot be read: " + reason);
        return;
    }
    for (const std::string& name : names) {
        const std::string path = joined(folder, name);
        const std::string below = joined(under, name);
        const std::string here = joined(inside, name);
        struct stat status {};
        const Entry entry = look_at(path, name, scope, status, &reason);
        if (entry == Entry::File && is_reference(walk, status)) {
            walk.intake.skipped.push_back({path, "it is the reference itself"});
            finds.turned.push_back(here + ": it is the reference itself");
            continue;
        }
        if (entry == Entry::Skip) {
            walk.intake.skipped.push_back({path, reason});
            if (looks_like_a_program(name)) {
                std::string told = here + ": ";
                told += reason;
                finds.turned.push_back(told);
            }
            continue;
        }
        if (entry == Entry::Folder) {
            if (depth >= MaxFolderDepth) {
                walk.intake.skipped.push_back({path + "/", "a folder too deep in the class's folder"});
                finds.turned.push_back(here + "/: a folder too deep in the class's folder");
                continue;
            }
            walk_learner(walk, path, below, here, learner, scope, depth + 1, finds);
            continue;
        }
        Program program;
        program.path = path;
        program.learner = learner;
        program.name = without_extension(below);
        program.named_like_reference = lower(without_extension(name)) == walk.reference_name;
        program.modified = modified_of(status);
        finds.programs.push_back(program);
    }
}

std::string joined_list(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

// One program for the learner; the others are told as skipped and named in
// the chosen one's reason.
void take_one(Walk& walk, std::vector<Program>& programs, const std::string& learner_folder, const LearnerName& who) {
    std::vector<const Program*> pointers;
    pointers.reserve(programs.size());
    for (const Program& program : programs) pointers.push_back(&program);
    const std::size_t chosen = chosen_program(pointers);
    Program taken = programs[chosen];
    taken.who = who;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i == chosen) continue;
        const std::string& path = programs[i].path;
        others.push_back(
            path.compare(0, learner_folder.size(), learner_folder) == 0 ? path.substr(learner_folder.size()) : path);
        walk.intake.skipped.push_back(
            {path, "not checked: one program a learner, and " + taken.path + " is " +
                       (taken.named_like_reference ? "named like the reference" : "the newest")});
    }
    if (!others.empty()) taken.others = "also handed in, not checked: " + joined_list(others, ", ");
    walk.intake.programs.push_back(taken);
}

}  // namespace

bool has_program_extension(const std::string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".kos";
}

LearnerName learner_of_folder(const std::string& folder) {
    // Moodle names each learner's folder "Given Family_<participant>", with
    // "_assignsubmission_file_" or the like after it.
    std::string text = folder;
    const std::size_t plugin = text.find("_assignsubmission_");
    if (plugin != std::string::npos) text.erase(plugin);
    const std::size_t underscore = text.rfind('_');
    if (underscore == std::string::npos || underscore == 0) return {};
    const std::string id = text.substr(underscore + 1);
    std::string name = text.substr(0, underscore);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!all_digits(id) || name.empty()) return {};
    return {name, id};
}

bool canvas_file(const std::string& file, LearnerName* who, std::string* key, std::string* own_name) {
    // "<name>[_LATE]_<user id>_<submission id>_<the file's own name>".
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 4) {
        const std::size_t underscore = file.find('_', start);
        if (underscore == std::string::npos) return false;
        parts.push_back(file.substr(start, underscore - start));
        start = underscore + 1;
        if (parts.size() == 2 && lower(parts[1]) != "late") {
            // No _LATE: the user id is the second part.
            parts.insert(parts.begin() + 1, std::string());
        }
    }
    if (parts[0].empty() || !all_digits(parts[2]) || !all_digits(parts[3]) || start >= file.size()) return false;
    *who = {parts[0], parts[2]};
    *key = parts[0] + "_" + parts[2];
    *own_name = file.substr(start);
    return true;
}

std::size_t chosen_program(const std::vector<const Program*>& programs) {
    const bool any_named = std::any_of(programs.begin(), programs.end(),
                                       [](const Program* program) { return program->named_like_reference; });
    std::size_t chosen = programs.size();
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (any_named && !programs[i]->named_like_reference) continue;
        if (chosen == programs.size() || programs[i]->modified > programs[chosen]->modified) chosen = i;
    }
    return chosen;
}

bool take_operand(const std::string& operand, const std::string& reference, Intake& intake, std::string* reason) {
    struct stat status {};
    if (stat(operand.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        const std::string base = without_extension(base_name(operand));
        Program program;
        program.path = operand;
        program.learner = base;
        program.name = base;
        // Files named one by one are each checked; these count only where
        // everything given is one submission.
        program.named_like_reference = lower(base) == lower(without_extension(base_name(reference)));
        program.modified = modified_of(status);
        intake.programs.push_back(program);
        return true;
    }
    std::vector<std::string> names;
    if (!entries_of(operand, names, reason)) return false;
    Walk walk{intake, lower(without_extension(base_name(reference))), 0, 0, false};
    struct stat reference_status {};
    if (stat(reference.c_str(), &reference_status) == 0) {
        walk.reference_device = reference_status.st_dev;
        walk.reference_inode = reference_status.st_ino;
        walk.has_reference = true;
    }
    const Scope top{real_path(operand), "the folder given"};
    // The files at the top, each a learner's, or one learner's several from
    // a Canvas download; the learners' folders in the order of their names.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<Program>> top_programs;
    std::map<std::string, LearnerName> top_names;
    std::vector<Absent> top_absent;
    for (const std::string& name : names) {
        const std::string path = joined(operand, name);
        std::string why;
        Entry entry = look_at(path, name, top, status, &why);
        if (entry == Entry::Folder) {
            LearnerFinds finds;
            const Scope own{real_path(path), "the learner's folder"};
            walk_learner(walk, path, name, "", name, own, 1, finds);
            const LearnerName who = learner_of_folder(name);
            if (!finds.programs.empty()) {
                take_one(walk, finds.programs, path + "/", who);
            } else if (finds.turned.empty()) {
                intake.skipped.push_back({path + "/", "holds no .kos file"});
                intake.absent.push_back({name, path + "/", who, true, "holds no .kos file"});
            } else {
                intake.absent.push_back({name, path + "/", who, false, joined_list(finds.turned, "; ")});
            }
            continue;
        }
        if (entry == Entry::File && is_reference(walk, status)) {
            entry = Entry::Skip;
            why = "it is the reference itself";
        }
        if (entry == Entry::Skip) {
            intake.skipped.push_back({path, why});
            if (looks_like_a_program(name)) {
                Absent absent{learner_of_file(name), path, {}, false, why};
                std::string own_name;
                canvas_file(name, &absent.who, &absent.learner, &own_name);
                top_absent.push_back(absent);
            }
            continue;
        }
        LearnerName who;
        std::string key;
        std::string own_name = name;
        if (!canvas_file(name, &who, &key, &own_name)) key = without_extension(name);
        Program program;
        program.path = path;
        program.learner = key;
        program.name = without_extension(name);
        program.named_like_reference = lower(without_extension(own_name)) == walk.reference_name;
        program.modified = modified_of(status);
        if (top_programs.count(key) == 0) keys.push_back(key);
        top_programs[key].push_back(program);
        top_names[key] = who;
    }
    for (const std::string& key : keys) take_one(walk, top_programs[key], operand + "/", top_names[key]);
    for (const Absent& absent : top_absent)
        if (top_programs.count(absent.learner) == 0) intake.absent.push_back(absent);
    return true;
}

void make_names_unique(Intake& intake) {
    const auto flat = [](const std::string& name) {
        std::string out;
        for (const char c : name) out += c == '/' ? '-' : c;
        return out;
    };
    std::map<std::string, int> uses;
    for (const Program& program : intake.programs) ++uses[program.name];
    // Two programs of one name (answer.kos in two folders named one by one)
    // are named by their paths as given instead.
    for (Program& program : intake.programs) {
        if (uses[program.name] < 2) continue;
        std::string path = without_extension(program.path);
        while (path.rfind("./", 0) == 0) path.erase(0, 2);
        while (!path.empty() && path[0] == '/') path.erase(0, 1);
        program.name = path;
    }
    std::map<std::string, int> seen;
    for (Program& program : intake.programs) {
        std::string name = flat(program.name);
        const int times = ++seen[name];
        if (times > 1) {
            // The same path twice: numbered, and a number that is itself a
            // name given is taken further.
            std::string unique = name + "-" + std::to_string(times);
            while (seen.count(unique) != 0) unique += "-" + std::to_string(times);
            seen[unique] = 1;
            name = unique;
        }
        program.name = name;
    }
}

}  // namespace kospel
