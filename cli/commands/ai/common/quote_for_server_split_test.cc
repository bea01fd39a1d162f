#include "cli/commands/ai/common/quote_for_server_split.h"

#include <gtest/gtest.h>

namespace quorix::cli::ai {
namespace {

TEST(QuoteForServerSplitTest, EscapesAndQuotesOnlyWhatTheSplitWouldChange) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  const Case cases[] = {
      {"--msg", "--msg"},
      {"a=b,c", "a=b,c"},
      {"a b", "\"a b\""},
      {"", "\"\""},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "a\\\"b"},
      {"C:\\dir", "C:\\\\dir"},
      {"\\\"", "\\\\\\\""},
      // A bare single quote would open a quoted span on the platform's side.
      {"it's", "\"it's\""},
      {"'", "\"'\""},
      {"'quoted'", "\"'quoted'\""},
      {"don't \"stop\"", "\"don't \\\"stop\\\"\""},
      {"$HOME", "$HOME"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteForServerSplit(c.argument), c.quoted) << c.argument;
  }
}

// The platform's reading of an argument text: words part at unquoted blanks; double and
// single quotes group; outside single quotes a backslash takes the next character as it is.
std::vector<std::string> ServerSplit(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\\' && i + 1 < text.size() &&
               (quote == 0 || text[i + 1] == '"' || text[i + 1] == '\\')) {
      word += text[++i];
      in_word = true;
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

TEST(QuoteForServerSplitTest, EveryArgumentSurvivesTheSplitAsOneWord) {
  const std::vector<std::string> arguments = {
      "--msg",       "",    "a b",    "it's",           "'",     "''",      "a'b c",
      "\"",          "\\",  "x\\\"y", "don't \"stop\"", " lead", "trail\t", "-c",
      "print('hi')", "a\nb"};
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += QuoteForServerSplit(argument);
  }
  EXPECT_EQ(ServerSplit(text), arguments) << text;
}

}  // namespace
}  // namespace quorix::cli::ai
