#include "cli/core/flag_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::cli {
namespace {

// --format/-f takes a value, --debug/-d and -v are booleans, --level has a no-option
// default of its own and -h/--help is the boolean the program's root defines.
struct Set {
  Set() {
    fs.StringVar(&format, {"format", 'f'}, "", "Format.");
    fs.BoolVar(&debug, {"debug", 'd'}, false, "Debug.");
    fs.BoolVar(&verbose, {"verbose", 'v'}, false, "Verbose.");
    fs.StringVar(&level, "level", "", "Level.").SetNoOptDefVal("info");
    fs.BoolVar(&help, {"help", 'h'}, false, "Show this message.");
  }
  flags::FlagSet fs{"set"};
  std::string format, level;
  bool debug = false, verbose = false, help = false;
};

// The rule and the parser agree on every known flag word: the word after it is the flag's
// value exactly when the rule says so.
TEST(ReadFlagWordTest, AgreesWithTheParser) {
  const char* words[] = {"--format", "--format=json",
                         "--debug",  "--debug=false",
                         "--level",  "--level=warn",
                         "-f",       "-fjson",
                         "-f=json",  "-d",
                         "-dv",      "-dvf",
                         "-df",      "-dfjson",
                         "-vd",      "--help",
                         "-h",       "-dh"};
  for (const char* word : words) {
    SCOPED_TRACE(word);
    Set rule;
    const FlagWord read = ReadFlagWord(rule.fs, word);
    EXPECT_TRUE(read.flag);
    EXPECT_TRUE(read.unknown.empty());
    Set parsed;
    const std::vector<std::string> line = {word, "next"};
    ASSERT_TRUE(parsed.fs.Parse(line).has_value());
    const bool next_is_value = parsed.fs.Args().empty();
    EXPECT_EQ(read.takes_next, next_is_value);
  }
}

TEST(ReadFlagWordTest, WordsThatAreNoFlagsAndUnknownNames) {
  Set s;
  for (const char* word : {"compute", "-", "--", ""}) {
    EXPECT_FALSE(ReadFlagWord(s.fs, word).flag) << word;
  }
  const struct {
    const char* word;
    std::string_view unknown;
    bool shorthand, takes_next;
  } cases[] = {
      // A name no flag has takes the next word, as a parse that allows unknown flags does.
      {"--nope", "nope", false, true},
      {"--nope=1", "nope", false, false},
      {"-x", "x", true, true},
      {"-dx", "x", true, true},
      {"-xd", "x", true, false},
      // The value of -f is the rest of the word: its letters are no flags.
      {"-fxyz", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const FlagWord read = ReadFlagWord(s.fs, c.word);
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.unknown, c.unknown);
    EXPECT_EQ(read.unknown_shorthand, c.shorthand);
    EXPECT_EQ(read.takes_next, c.takes_next);
  }
}

// The help word is read by the flag the set has of its name, as any other: one that takes
// a value takes the next word, and where the set has none the word is an unknown name.
TEST(ReadFlagWordTest, TheHelpWordIsReadByTheFlagOfItsName) {
  flags::FlagSet fs{"set"};
  EXPECT_EQ(ReadFlagWord(fs, "--help").unknown, "help");
  EXPECT_EQ(ReadFlagWord(fs, "-h").unknown, "h");
  std::string topic;
  fs.StringVar(&topic, {"help", 'h'}, "", "Topic.");
  EXPECT_TRUE(ReadFlagWord(fs, "--help").takes_next);
  EXPECT_TRUE(ReadFlagWord(fs, "-h").takes_next);
}

}  // namespace
}  // namespace quorix::cli
