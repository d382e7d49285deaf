// The programs of a class as a teacher has them: files named on the command
// line, and folders of them, either one file a learner or, as course systems
// hand them out, one subfolder a learner. What is not taken is listed with
// the reason, so that no answer goes missing without a word.
#pragma once

#include <string>
#include <vector>

namespace kospel {

struct Program {
    std::string path;     // as given, or the folder's path and the name found in it
    std::string learner;  // whose it is: the subfolder's name, or the file's without its extension
    std::string name;     // the path under the folder given, without the extension: unique in a class
};

struct Skipped {
    std::string path;
    std::string reason;  // "its name does not end in .kos", "a hidden file", ...
};

struct Intake {
    std::vector<Program> programs;
    std::vector<Skipped> skipped;
};

// A folder is searched this deep below its learners' subfolders.
constexpr int MaxFolderDepth = 4;

// Whether the name ends in .kos, in any case.
bool has_program_extension(const std::string& name);

// Adds the operand: a file is taken whatever its name, a folder stands for
// the programs found in it. False with a reason when the folder itself
// cannot be read.
bool take_operand(const std::string& operand, Intake& intake, std::string* reason);

// Makes every program's name unique in the class: a name given twice gets
// "-2", "-3", ... in the order of the programs.
void make_names_unique(Intake& intake);

}  // namespace kospel
