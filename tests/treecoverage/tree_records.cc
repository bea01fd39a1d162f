#include "tests/treecoverage/tree_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::testing {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

void ParseInto(const std::string& text, Tree& t) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "service" && f.size() == 2) {
      t.services.push_back(f[1]);
    } else if (f[0] == "method" && f.size() == 3) {
      (f[2] == "unary" ? t.unary : t.streaming).insert(f[1]);
    } else if (f[0] == "command" && f.size() == 3) {
      ++t.commands;
      if (!f[2].empty()) {
        t.callers[f[2]].push_back(f[1]);
        t.methods[f[1]] = f[2];
      }
    } else if (f[0] == "positional" && f.size() == 4) {
      t.positional.push_back({.path = f[1], .words = std::stoi(f[2]), .id_flag = f[3] == "id"});
    } else if (f[0] == "helpargs" && f.size() == 4) {
      t.help_args.push_back({.path = f[1], .names = f[2], .check = f[3]});
    } else if (f[0] == "oldhelp" && f.size() == 6) {
      t.old_help.push_back({.path = f[1],
                            .value_type_line = f[2],
                            .json_flags = std::stoul(f[3]),
                            .unframed_schema_line = f[4],
                            .required_line = f[5]});
    } else if (f[0] == "renamed" && f.size() == 4) {
      t.renamed.push_back({.path = f[1], .flag = f[2], .shown = f[3]});
    } else {
      ADD_FAILURE() << "unreadable record: " << line;
    }
  }
}

Tree Read() {
  Tree t;
  // The commands list builds every command's flags; the same run writes the records.
  const std::vector<std::string> args = {"docs",          "commands-list", "--with-inner",
                                         "--with-hidden", "--format",      "json"};
  e2e::CliRunner testbin(BuildTreePath(QUORIX_TREE_METHODS_TESTBIN));
  const std::string records = testbin.HomePath("tree.tsv");
  testbin.SetEnv("QUORIX_TREE_METHODS_OUT", records);
  e2e::RunResult listed = testbin.Run(args);
  if (listed.exit_code != 0) {
    ADD_FAILURE() << "the tree's test program failed: " << listed.err;
    return t;
  }
  t.testbin_list = listed.out;
  ParseInto(ReadWhole(records), t);

  e2e::CliRunner quorix;
  e2e::RunResult program = quorix.Run(args);
  if (program.exit_code != 0) {
    ADD_FAILURE() << "quorix failed: " << program.err;
    return t;
  }
  t.program_list = program.out;
  t.read = true;
  return t;
}

}  // namespace

const Tree& ProgramTree() {
  static const Tree* tree = new Tree(Read());
  return *tree;
}

std::vector<std::string> PathWords(const std::string& path) {
  std::vector<std::string> words;
  std::istringstream in(path);
  for (std::string w; in >> w;) words.push_back(w);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quorix::testing
