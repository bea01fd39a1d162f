#include "cli/commands/ai/common/shell_quote.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quorix::cli::ai {
namespace {

TEST(ShellQuoteTest, QuotesAsLittleAsTheShellNeeds) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"8080:80/tcp", "8080:80/tcp"},
      {"A=1", "A=1"},
      {"cr.example/team/img:1.2@sha256:abc", "cr.example/team/img:1.2@sha256:abc"},
      {"-_.", "-_."},
      {"a b", "'a b'"},
      {"python train.py", "'python train.py'"},
      {"it's", "\"it's\""},
      {"it's here", "\"it's here\""},
      {"it's $HOME", "'it'\"'\"'s $HOME'"},
      {"'\\'", "''\"'\"'\\'\"'\"''"},
      {"it's \"x\"", "'it'\"'\"'s \"x\"'"},
      {"it's`", "'it'\"'\"'s`'"},
      {"it's!", "'it'\"'\"'s!'"},
      {"it's\n", "'it'\"'\"'s\n'"},
      {"it's\r", "'it'\"'\"'s\r'"},
      {"$HOME", "'$HOME'"},
      {"a,b", "'a,b'"},
      {"~", "'~'"},
      {"*", "'*'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuote(c.word), c.quoted) << c.word;
}

// What a POSIX shell reads back: every quoted word, printed by the shell itself.
TEST(ShellQuoteTest, AShellReadsEveryWordBackUnchanged) {
  const std::vector<std::string> words = {
      "",     "plain", "a b",  "it's",        "it's $HOME",
      "'",    "''",    "\\",   "\"",          "$(id)",
      "`id`", "!!",    "a\nb", "tab\there",   "*",
      "~",    "#x",    "x;y",  "caf\xc3\xa9", "it's \"x\" \\ !"};
  for (const std::string& word : words) {
    const std::string script = "printf '%s' " + ShellQuote(word);
    FILE* pipe = ::popen(script.c_str(), "r");  // run by /bin/sh -c
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << script;
    EXPECT_EQ(out, word) << script;
  }
}

}  // namespace
}  // namespace quorix::cli::ai
