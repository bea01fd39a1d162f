// The whole command tree against the schema the program embeds: every unary method is
// called by a generated command of the tree (by its `api_method`) or listed, with the
// reason, in uncovered_methods.txt; a listed method that a generated command calls is a
// stale entry. The tree is that of the real program: the test program that writes it
// down links the same packages, and its commands list equals quorix's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/buildtree/build_tree.h"
#include "tests/treecoverage/tree_records.h"

namespace quorix::testing {
namespace {

// The figures the platform publishes for its API.
constexpr size_t kPublishedServices = 96;
constexpr size_t kPublishedUnaryMethods = 510;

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

class TreeCoverageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Tree& t = ProgramTree();
    ASSERT_TRUE(t.read);
    tree_ = &t;
    list_ = new std::vector<Listed>(
        ParseList(ReadWhole(SourceTreePath(QUORIX_TREE_COVERAGE_DATA) + "/uncovered_methods.txt")));
  }

  static const Tree& tree() { return *tree_; }
  static const std::vector<Listed>& list() { return *list_; }

  static const Tree* tree_;
  static std::vector<Listed>* list_;
};

const Tree* TreeCoverageTest::tree_ = nullptr;
std::vector<Listed>* TreeCoverageTest::list_ = nullptr;

TEST_F(TreeCoverageTest, WalksTheProgramsOwnTree) {
  ASSERT_NE(tree_, nullptr);
  // Same commands, flags and texts: the records describe what quorix builds.
  EXPECT_EQ(tree().testbin_list, tree().program_list);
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
