// The programs of a class as a teacher has them: files named on the command
// line, and folders of them, either one file a learner or, as course systems
// hand them out, one subfolder a learner. A learner's folder gives one
// program, chosen by a rule the manual states; a learner's folder that gives
// none is a learner all the same, with the reason. What is not taken is
// listed with the reason, so that no answer goes missing without a word.
//
// A folder is a learner's own: nothing found in it reaches past it. A
// symbolic link is followed only to a file inside the learner's folder (at
// the top, inside the folder given), never to a folder, and only a regular
// file is a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kospel {

// A learner's name and id as a course system wrote them into the name of
// the folder or files it handed out; both empty when no pattern matched.
struct LearnerName {
    std::string name;
    std::string id;
};

struct Program {
    std::string path;     // as given, or the folder's path and the name found in it
    std::string learner;  // whose it is: the subfolder's name, or the file's without its extension
    std::string name;     // the path under the folder given, without the extension: unique in a class
    LearnerName who;
    std::string others;  // the learner's programs not checked, for the reason; empty for none
    bool named_like_reference = false;
    int64_t modified = 0;  // nanoseconds since the epoch
};

struct Skipped {
    std::string path;
    std::string reason;  // "its name does not end in .kos", "a hidden file", ...
};

// A learner found in a folder without a program to check: result "skipped"
// when something that looks like an answer was turned away, "missing" when
// there is nothing of the kind.
struct Absent {
    std::string learner;
    std::string path;
    LearnerName who;
    bool missing;
    std::string reason;
};

struct Intake {
    std::vector<Program> programs;
    std::vector<Skipped> skipped;
    std::vector<Absent> absent;
};

// A folder is searched this deep below its learners' subfolders: enough for
// a learner who keeps a year, a term, a week and the exercise in folders.
constexpr int MaxFolderDepth = 12;

// Whether the name ends in .kos, in any case.
bool has_program_extension(const std::string& name);

// The learner's name and id in a folder's name ("Given Family_2019", and the
// longer names of a Moodle download), or in the start of a file's name
// from a Canvas download ("familygiven_2019_77_house.kos", with _LATE
// after the name for a late one); the key groups a learner's files, and
// own_name is the name the learner gave the file.
LearnerName learner_of_folder(const std::string& folder);
bool canvas_file(const std::string& file, LearnerName* who, std::string* key, std::string* own_name);

// Adds the operand: a file is taken whatever its name, a folder stands for
// the programs found in it. False with a reason when the folder itself
// cannot be read. reference is the reference's path, whose name the choice
// among a learner's programs prefers.
bool take_operand(const std::string& operand, const std::string& reference, Intake& intake, std::string* reason);

// Which of several programs stands for one submission: the newest of those
// named like the reference, or else the newest of all; the first given of
// those equally new.
std::size_t chosen_program(const std::vector<const Program*>& programs);

// Makes every program's name unique in the class: a name given twice gets
// "-2", "-3", ... in the order of the programs.
void make_names_unique(Intake& intake);

}  // namespace kospel
