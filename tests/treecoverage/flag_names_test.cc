// Every flag that a command renames (a recipe's alias that help shows in place of the
// generated name) is named so by every error about it: through the real binary, each
// renamed flag of the tree, typed by either name, without a value, with a value it cannot
// take and misspelled, fails before anything is sent with errors that name the flag as its
// command's help does and never by the generated name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/platform_fixture.h"
#include "tests/treecoverage/tree_records.h"

namespace quorix::testing::flag_names {
namespace {

constexpr char kProject[] = "project-e00tree0002";

// Whether help `page` has the line of flag `name` ("--log-format"): the name after the
// indent (blanks, which a page may write as no-break spaces), then its type.
bool HasFlagLine(const std::string& page, const std::string& name) {
  const std::string line = name + " (";
  for (size_t at = page.find(line); at != std::string::npos; at = page.find(line, at + 1)) {
    if (at == 0) return true;
    const char before = page[at - 1];
    if (before == ' ' || before == '\n' || before == '\xa0') return true;
  }
  return false;
}

class TreeFlagNamesTest : public e2e::FakePlatformTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ProgramTree().read); }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::string& path, std::vector<std::string> tail) {
    platform_->ClearCalls();
    return cli_.Run(e2e::Words(PathWords(path), tail));
  }
};

TEST_F(TreeFlagNamesTest, ErrorsNameARenamedFlagAsHelpShowsIt) {
  const std::vector<Renamed>& renamed = ProgramTree().renamed;
  // The log export commands rename flags; the walk must see them.
  ASSERT_GE(renamed.size(), 11u);
  std::map<std::string, std::string> help;
  for (const Renamed& f : renamed) {
    SCOPED_TRACE(f.path + " --" + f.flag);
    if (!help.contains(f.path)) {
      e2e::RunResult r = Run(f.path, {"--help"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      help[f.path] = r.out;
    }
    const std::string& page = help[f.path];
    const std::string shown = "--" + f.shown;
    const std::string generated = "--" + f.flag;
    // Help shows the flag by the name errors use, and not by its generated one (a flag's
    // line: its name after the indent, then its type).
    ASSERT_TRUE(HasFlagLine(page, shown)) << page;
    EXPECT_FALSE(HasFlagLine(page, generated)) << page;
    const bool boolean = page.find(shown + " (bool)") != std::string::npos;

    for (const std::string& typed : {f.shown, f.flag}) {
      SCOPED_TRACE("typed --" + typed);
      std::vector<std::vector<std::string>> lines = {
          {"--" + typed + "=\xff"},
          {"--" + typed + "x", "v"},
      };
      if (!boolean) lines.push_back({"--" + typed});
      for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line[0]);
        e2e::RunResult r = Run(f.path, line);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_TRUE(platform_->Calls().empty());
        // A misspelled name is repeated as typed; what the error names besides is named
        // as help shows it.
        const bool misspelled = line[0].ends_with("x");
        std::string named = r.err;
        for (size_t at = named.find(line[0]); misspelled && at != std::string::npos;
             at = named.find(line[0], at))
          named.erase(at, line[0].size());
        EXPECT_EQ(named.find(generated), std::string::npos) << r.err;
        if (!misspelled) EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
      }
    }
  }
}

}  // namespace
}  // namespace quorix::testing::flag_names
