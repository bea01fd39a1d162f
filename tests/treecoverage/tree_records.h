// The records the tree's test program writes about the program's command tree
// (tree_methods_testbin.cc), read back for the checks of the whole tree.
//
//   const Tree& tree = ProgramTree();   // runs the test program once per process
//   for (const Positional& p : tree.positional) ...
#ifndef QUORIX_TESTS_TREECOVERAGE_TREE_RECORDS_H_
#define QUORIX_TESTS_TREECOVERAGE_TREE_RECORDS_H_

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorix::testing {

/// A command without subcommands that runs and takes positional words.
struct Positional {
  std::string path;
  /// The fewest words it accepts (1 to 3).
  int words = 1;
  /// Whether it has an `--id` flag (help lists an "id" argument then).
  bool id_flag = false;
};

/// A command whose help names positional arguments, and whether its check of the command
/// line takes words.
struct HelpArgs {
  std::string path;
  /// The names, space-separated, in help's order.
  std::string names;
  /// "takes", or the check's refusal of one word.
  std::string check;
};

/// A command with an old-help template, and its first flag line typed by the value's own
/// type name instead of as the help printer types it ("" when none); its JSON-valued
/// flags, and the first whose element skeleton lacks the printer's framing (an empty line,
/// "(schema)", an empty line) ("" when none); its first heading or flag line marked
/// "[required]" ("" when none).
struct OldHelp {
  std::string path;
  std::string value_type_line;
  size_t json_flags = 0;
  std::string unframed_schema_line;
  std::string required_line;
};

/// A flag that errors and help name otherwise than by its own name.
struct Renamed {
  std::string path;
  std::string flag;
  std::string shown;
};

struct Tree {
  std::vector<std::string> services;
  std::set<std::string> unary;
  std::set<std::string> streaming;
  /// Method path → the paths of the commands that call it.
  std::map<std::string, std::vector<std::string>> callers;
  /// Command path → the method it calls, for generated commands.
  std::map<std::string, std::string> methods;
  size_t commands = 0;
  std::vector<Positional> positional;
  std::vector<Renamed> renamed;
  std::vector<HelpArgs> help_args;
  std::vector<OldHelp> old_help;
  /// What `docs commands-list` printed: the test program's and quorix's.
  std::string testbin_list;
  std::string program_list;
  /// Whether the test program and quorix ran and the records read; false after a test
  /// failure that says why.
  bool read = false;
};

/// The records, from one run of the test program (and of quorix, for its commands list)
/// per process.
const Tree& ProgramTree();

/// The words of a command path without the program's name ("quorix vpc network get" →
/// {"vpc", "network", "get"}).
std::vector<std::string> PathWords(const std::string& path);

/// The whole file, or "" when it cannot be read.
std::string ReadWhole(const std::string& path);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TREECOVERAGE_TREE_RECORDS_H_
