// The whole command tree against the schema the program embeds: every unary method is
// called by a generated command of the tree (by its `api_method`) or listed, with the
// reason, in uncovered_methods.txt; a listed method that a generated command calls is a
// stale entry. The tree is that of the real program: the test program that writes it
// down links the same packages, and its commands list equals quorix's.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::testing {
namespace {

using e2e::CliRunner;
using e2e::RunResult;

// The figures the platform publishes for its API.
constexpr size_t kPublishedServices = 96;
constexpr size_t kPublishedUnaryMethods = 510;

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

struct Tree {
  std::vector<std::string> services;
  std::set<std::string> unary;
  std::set<std::string> streaming;
  /// Method path → the paths of the commands that call it.
  std::map<std::string, std::vector<std::string>> callers;
  size_t commands = 0;
};

Tree ParseTree(const std::string& text) {
  Tree t;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "service" && f.size() == 2) {
      t.services.push_back(f[1]);
    } else if (f[0] == "method" && f.size() == 3) {
      (f[2] == "unary" ? t.unary : t.streaming).insert(f[1]);
    } else if (f[0] == "command" && f.size() == 3) {
      ++t.commands;
      if (!f[2].empty()) t.callers[f[2]].push_back(f[1]);
    } else {
      ADD_FAILURE() << "unreadable record: " << line;
    }
  }
  return t;
}

struct Listed {
  std::string method;
  std::string reason;
  int line = 0;
};

// The list: "<method path> <reason>" a line; "#" lines and empty lines are comments.
std::vector<Listed> ParseList(const std::string& text) {
  std::vector<Listed> out;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    Listed l{line.substr(0, space), "", number};
    if (space != std::string::npos) {
      l.reason = line.substr(line.find_first_not_of(' ', space) == std::string::npos
                                 ? line.size()
                                 : line.find_first_not_of(' ', space));
    }
    out.push_back(std::move(l));
  }
  return out;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TreeCoverageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The commands list builds every command's flags; the same run writes the records.
    const std::vector<std::string> args = {"docs",          "commands-list", "--with-inner",
                                           "--with-hidden", "--format",      "json"};
    CliRunner testbin(BuildTreePath(QUORIX_TREE_METHODS_TESTBIN));
    const std::string records = testbin.HomePath("tree.tsv");
    testbin.SetEnv("QUORIX_TREE_METHODS_OUT", records);
    RunResult listed = testbin.Run(args);
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    testbin_list_ = new std::string(listed.out);
    tree_ = new Tree(ParseTree(ReadWhole(records)));

    CliRunner quorix;
    RunResult program = quorix.Run(args);
    ASSERT_EQ(program.exit_code, 0) << program.err;
    program_list_ = new std::string(program.out);

    list_ = new std::vector<Listed>(
        ParseList(ReadWhole(SourceTreePath(QUORIX_TREE_COVERAGE_DATA) + "/uncovered_methods.txt")));
  }

  static const Tree& tree() { return *tree_; }
  static const std::vector<Listed>& list() { return *list_; }

  static Tree* tree_;
  static std::vector<Listed>* list_;
  static std::string* testbin_list_;
  static std::string* program_list_;
};

Tree* TreeCoverageTest::tree_ = nullptr;
std::vector<Listed>* TreeCoverageTest::list_ = nullptr;
std::string* TreeCoverageTest::testbin_list_ = nullptr;
std::string* TreeCoverageTest::program_list_ = nullptr;

TEST_F(TreeCoverageTest, WalksTheProgramsOwnTree) {
  ASSERT_NE(tree_, nullptr);
  // Same commands, flags and texts: the records describe what quorix builds.
  EXPECT_EQ(*testbin_list_, *program_list_);
  EXPECT_GT(tree().commands, 500u);
}

TEST_F(TreeCoverageTest, SchemaHasThePublishedServicesAndMethods) {
  ASSERT_NE(tree_, nullptr);
  EXPECT_EQ(tree().services.size(), kPublishedServices);
  EXPECT_EQ(std::set<std::string>(tree().services.begin(), tree().services.end()).size(),
            tree().services.size());
  EXPECT_EQ(tree().unary.size(), kPublishedUnaryMethods);
  EXPECT_TRUE(tree().streaming.empty());
}

TEST_F(TreeCoverageTest, EveryUnaryMethodHasACommandOrAListedReason) {
  ASSERT_NE(tree_, nullptr);
  std::set<std::string> listed;
  for (const Listed& l : list()) listed.insert(l.method);
  std::string missing;
  for (const std::string& method : tree().unary) {
    if (!tree().callers.contains(method) && !listed.contains(method)) missing += "\n  " + method;
  }
  EXPECT_EQ(missing, "") << "no command calls these methods and uncovered_methods.txt "
                            "does not say why:";
}

TEST_F(TreeCoverageTest, ListedMethodsHaveNoGeneratedCommand) {
  ASSERT_NE(tree_, nullptr);
  std::string stale;
  for (const Listed& l : list()) {
    auto it = tree().callers.find(l.method);
    if (it != tree().callers.end()) stale += "\n  " + l.method + ": " + it->second[0];
  }
  EXPECT_EQ(stale, "") << "listed in uncovered_methods.txt, yet called by a command:";
}

TEST_F(TreeCoverageTest, ListNamesSchemaMethodsOnceWithAReason) {
  ASSERT_NE(tree_, nullptr);
  ASSERT_FALSE(list().empty());
  std::set<std::string> seen;
  for (const Listed& l : list()) {
    SCOPED_TRACE("uncovered_methods.txt:" + std::to_string(l.line));
    EXPECT_TRUE(tree().unary.contains(l.method)) << l.method << " is no unary method of the schema";
    EXPECT_TRUE(seen.insert(l.method).second) << l.method << " is listed twice";
    EXPECT_GE(l.reason.size(), 10u) << l.method << " has no reason";
  }
}

TEST_F(TreeCoverageTest, EveryCommandCallsAMethodOfTheSchema) {
  ASSERT_NE(tree_, nullptr);
  for (const auto& [method, commands] : tree().callers) {
    EXPECT_TRUE(tree().unary.contains(method))
        << commands[0] << " calls " << method << ", which the schema lacks";
  }
}

}  // namespace
}  // namespace quorix::testing
