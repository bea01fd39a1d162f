#include "cli/commands/ai/jobrun/ignore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct GlobCase {
  std::string pattern;
  std::string text;
  bool match;
};

TEST(GlobMatchTest, MatchesTheWholeTextByTheGlobSyntax) {
  const GlobCase cases[] = {
      {"*.pyc", "a.pyc", true},   {"*.pyc", "a.pyc.bak", false},  // the whole name must match
      {"*.pyc", ".pyc", true},                          // "*" takes the empty run and a leading dot
      {"*", ".hidden", true},     {"*", "a/b", false},  // never across "/"
      {"a/*", "a/b", true},       {"a/*", "a/b/c", false},
      {"a**b", "axyb", true},  // two asterisks are one
      {"a**b", "ax/yb", false},   {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false}, {"a?b", "a/b", false},
      {"?.txt", "é.txt", true},  // one character, not one byte
      {"[a-c]x", "bx", true},     {"[a-c]x", "dx", false},
      {"[^a-c]x", "dx", true},    {"[^a-c]x", "ax", false},
      {"[^a]", "/", false},                              // a class never matches "/" either
      {"[abc]", "c", true},       {"[\\]]", "]", true},  // escaped inside a class
      {"\\*", "*", true},         {"\\*", "a", false},
      {"\\?x", "?x", true},       {"data", "data", true},
      {"Data", "data", false},                                // case matters
      {"[abc", "a", false},                                   // an unclosed class matches nothing
      {"[abc", "[abc", false},    {"abc\\", "abc\\", false},  // so does a trailing escape
      {"abc\\", "abc", false},    {"[]", "]", false},
      {"[a-]", "a", false},       {"", "", true},
      {"", "a", false},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " against " << c.text;
  }
}

TEST(ParseIgnoreFileTest, ReadsOnePatternALine) {
  const IgnoreMatcher m = ParseIgnoreFile(
      "# comment\n"
      "\n"
      "data/\n"
      "/build\n"
      "a/b\n"
      "  *.ckpt  \r\r\n"
      "/\n"
      "//\n"
      "/logs/\n"
      "!keep.txt\n"
      "   # indented comment\n"
      "last");
  ASSERT_EQ(m.patterns.size(), 6u);
  const auto is = [](const IgnorePattern& p, std::string glob, bool dir_only, bool rooted) {
    return p.glob == glob && p.dir_only == dir_only && p.rooted == rooted;
  };
  EXPECT_TRUE(is(m.patterns[0], "data", true, false));
  EXPECT_TRUE(is(m.patterns[1], "build", false, true));
  EXPECT_TRUE(is(m.patterns[2], "a/b", false, true));
  EXPECT_TRUE(is(m.patterns[3], "*.ckpt", false, false)) << "blanks and carriage returns go";
  EXPECT_TRUE(is(m.patterns[4], "logs", true, true));
  EXPECT_TRUE(is(m.patterns[5], "last", false, false)) << "a last line without a break";
  ASSERT_THAT(m.warnings, ElementsAre(HasSubstr("line 10")));
  EXPECT_THAT(m.warnings[0], HasSubstr("\"!keep.txt\" has no effect"));
  EXPECT_THAT(ParseIgnoreFile("").patterns, IsEmpty());
}

struct ExclusionCase {
  std::string rel;
  bool is_dir;
  bool ignored;
};

TEST(ExclusionTest, BuiltInsAndPatternsDecideByKindRootAndName) {
  const IgnoreMatcher m = ParseIgnoreFile("data/\n/build\na/b\n*.ckpt\n");
  const ExclusionCase cases[] = {
      // Built-in directories, by exact name at any depth, directories only.
      {".git", true, true},
      {"src/node_modules", true, true},
      {"venv", true, true},
      {"Venv", true, false},
      {"env", false, false},  // a file named like one is packaged
      {".git", false, false},
      // Built-in patterns, for files and directories alike.
      {"x.pyc", false, true},
      {"run.log", false, true},
      {"old.log", true, true},
      {"pkg.egg-info", true, true},
      {".DS_Store", false, true},
      {"a.tmp", false, true},
      {"src/.quorixignore", false, true},  // no ignore file is packaged
      {".quorixignore", true, false},      // ...but a directory of that name is walked
      // The ignore file's patterns.
      {"data", true, true},
      {"src/data", true, true},  // a directory pattern applies at any depth
      {"data", false, false},    // ...to directories only
      {"build", false, true},
      {"build", true, true},
      {"src/build", false, false},  // rooted
      {"a/b", false, true},
      {"x/a/b", false, false},
      {"m.ckpt", false, true},
      {"deep/m.ckpt", false, true},
      {"main.py", false, false},
      {".env", false, false},
  };
  for (const ExclusionCase& c : cases) {
    const std::string name = c.rel.substr(c.rel.rfind('/') + 1);
    const bool got = c.is_dir ? IsIgnoredDir(c.rel, name, m) : IsIgnoredFile(c.rel, name, m);
    EXPECT_EQ(got, c.ignored) << c.rel << (c.is_dir ? " (directory)" : " (file)");
  }
}

// Each form of line against the entries on either side of it: the same name as a file
// and as a directory, at the root and deeper, and names one character off.
TEST(ExclusionTest, EveryPatternFormLeavesOutOnlyWhatItNames) {
  const IgnoreMatcher m = ParseIgnoreFile(
      "/out/\n"       // rooted, directories only
      "cache/\n"      // directories only, any depth
      "/top\n"        // rooted, files and directories
      "src/gen\n"     // a path: rooted
      "docs/*.md\n"   // a path with a glob
      "*.ckpt\n"      // a name glob
      "!*.ckpt\n"     // negation: no effect
      "tmp?\n"        // one character
      "[abc]x.dat\n"  // a class
      "[^0-9]id\n"    // a negated class
      "\\#hash\n"     // an escaped "#": a pattern, not a comment
      "\\!bang\n"     // an escaped "!": a pattern, not a negation
      "a/**/b\n"      // "**" is "*": one level, never across "/"
      "**/deep\n"     // ...so this is "*/deep", rooted
      "*.d/\n");      // a glob for directories only
  EXPECT_EQ(m.warnings.size(), 1u);
  const ExclusionCase cases[] = {
      {"out", true, true},           {"out", false, false},
      {"src/out", true, false},  // /out/
      {"src/out", false, false},     {"out2", true, false},
      {"cache", true, true},         {"x/y/cache", true, true},
      {"cache", false, false},  // cache/
      {"x/cache", false, false},     {"top", false, true},
      {"top", true, true},           {"src/top", false, false},  // /top
      {"src/top", true, false},      {"src/gen", false, true},
      {"src/gen", true, true},       {"x/src/gen", false, false},  // src/gen
      {"src/gen2", false, false},    {"gen", false, false},
      {"docs/a.md", false, true},    {"docs/sub/a.md", false, false},  // docs/*.md
      {"x/docs/a.md", false, false}, {"a.md", false, false},
      {"m.ckpt", false, true},       {"deep/m.ckpt", false, true},
      {"m.ckpt.bak", false, false},  {"tmp1", false, true},
      {"tmp", false, false},         {"tmp12", false, false},
      {"bx.dat", false, true},       {"dx.dat", false, false},
      {"aid", false, true},          {"1id", false, false},
      {"#hash", false, true},        {"!bang", false, true},
      {"a/x/b", false, true},        {"a/x/y/b", false, false},
      {"a/b", false, false},         {"d/deep", true, true},
      {"deep", true, false},         {"d/e/deep", false, false},
      {"conf.d", true, true},        {"x/conf.d", true, true},
      {"conf.d", false, false},
  };
  for (const ExclusionCase& c : cases) {
    const std::string name = c.rel.substr(c.rel.rfind('/') + 1);
    const bool got = c.is_dir ? IsIgnoredDir(c.rel, name, m) : IsIgnoredFile(c.rel, name, m);
    EXPECT_EQ(got, c.ignored) << c.rel << (c.is_dir ? " (directory)" : " (file)");
  }
}

TEST(LoadIgnoreFileTest, MissingFileGivesNoPatternsAndAnUnreadableOneIsAnError) {
  std::string dir = (std::filesystem::temp_directory_path() / "quorix-ignore-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  auto none = LoadIgnoreFile(dir);
  ASSERT_THAT(none, IsOk());
  EXPECT_THAT(none->patterns, IsEmpty());

  std::ofstream(dir + "/.quorixignore") << "*.bin\n!x\n";
  auto some = LoadIgnoreFile(dir);
  ASSERT_THAT(some, IsOk());
  ASSERT_EQ(some->patterns.size(), 1u);
  EXPECT_EQ(some->warnings.size(), 1u);

  std::filesystem::remove(dir + "/.quorixignore");
  std::filesystem::create_directory(dir + "/.quorixignore");
  auto bad = LoadIgnoreFile(dir);
  EXPECT_THAT(bad, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(bad, IsErrorWithMessage(HasSubstr("read .quorixignore: ")));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorix::cli::ai
