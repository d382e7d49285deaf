// Walking the folders of a class.
#include "diff/intake.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <sys/stat.h>

namespace kospel {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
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

// The programs of one folder; under is the path below the folder first given
// and learner whose subfolder this is (empty at the top, where each file is a
// learner's). Returns how many programs were found.
std::size_t walk(const std::string& folder, const std::string& under, const std::string& learner, int depth,
                 Intake& intake) {
    std::vector<std::string> names;
    std::string reason;
    if (!entries_of(folder, names, &reason)) {
        intake.skipped.push_back({folder + "/", "cannot be read: " + reason});
        return 0;
    }
    std::size_t found = 0;
    for (const std::string& name : names) {
        const std::string path = joined(folder, name);
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            intake.skipped.push_back({path, std::string("cannot be read: ") + std::strerror(errno)});
            continue;
        }
        const bool is_folder = S_ISDIR(status.st_mode);
        if (name[0] == '.') {
            intake.skipped.push_back({path, is_folder ? "a hidden folder" : "a hidden file"});
            continue;
        }
        std::string below = under;
        if (!below.empty()) below += '/';
        below += name;
        if (is_folder) {
            if (depth >= MaxFolderDepth) {
                intake.skipped.push_back({path + "/", "a folder too deep in the class's folder"});
                continue;
            }
            const std::size_t inside = walk(path, below, learner.empty() ? name : learner, depth + 1, intake);
            if (inside == 0) intake.skipped.push_back({path + "/", "holds no .kos file"});
            found += inside;
            continue;
        }
        if (!has_program_extension(name)) {
            intake.skipped.push_back({path, reason_not_taken(name)});
            continue;
        }
        intake.programs.push_back(
            {path, learner.empty() ? without_extension(name) : learner, without_extension(below)});
        ++found;
    }
    return found;
}

}  // namespace

bool has_program_extension(const std::string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".kos";
}

bool take_operand(const std::string& operand, Intake& intake, std::string* reason) {
    struct stat status {};
    if (stat(operand.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        const std::size_t slash = operand.rfind('/');
        const std::string base = without_extension(operand.substr(slash == std::string::npos ? 0 : slash + 1));
        intake.programs.push_back({operand, base, base});
        return true;
    }
    std::vector<std::string> names;
    if (!entries_of(operand, names, reason)) return false;
    walk(operand, "", "", 0, intake);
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
