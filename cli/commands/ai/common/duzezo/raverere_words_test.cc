// The words of a job's command and argument texts: separators, both quotes, escapes,
// apostrophes inside words, empty words, bytes that are not UTF-8, and the unterminated
// forms.
#include "cli/commands/ai/common/duzezo/raverere_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAreArray;

TEST(SplitRaverereArgsTest, Words) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {" \t\r\n ", {}},
           {"./train.sh", {"./train.sh"}},
           {"  --epochs\t3\n--lr=0.1  ", {"--epochs", "3", "--lr=0.1"}},
           {"--name 'my run'", {"--name", "my run"}},
           {"--name \"my run\"", {"--name", "my run"}},
           // Quoted parts and bare ones side by side make one word.
           {"-'b c'-\"e f\".", {"-b c-e f."}},
           {"'it''s'", {"its"}},
           // An apostrophe between word characters stays, in and out of quotes.
           {"don't stop", {"don't", "stop"}},
           {"\"don't\" 'won't'", {"don't", "won't"}},
           {"l'été ça", {"l'été", "ça"}},
           {"x_'_y 9'9", {"x_'_y", "9'9"}},
           // Not between two word characters: a quote.
           {"it' s'", {"it s"}},
           {"'a'", {"a"}},
           {"-'x'", {"-x"}},
           // Each kind of quote is plain inside the other.
           {"\"it's 'here'\"", {"it's 'here'"}},
           {"'say \"hi\"'", {"say \"hi\""}},
           // Empty quotes are an empty word; separators in a row are one.
           {"'' \"\"  x", {"", "", "x"}},
           {"a '' b", {"a", "", "b"}},
           // Escapes: outside quotes and inside double quotes any character; inside single
           // quotes a backslash is itself.
           {"a\\ b", {"a b"}},
           {"\\'x", {"'x"}},
           {"\\\\", {"\\"}},
           {"\"a\\\"b\" \"\\n\"", {"a\"b", "n"}},
           {"'a\\b' 'c\\'", {"a\\b", "c\\"}},
           {"\\\n", {"\n"}},  // an escaped line break is a word of its own
           // Characters of the shell stay as they are: nothing is expanded.
           {"$HOME `id` *.py ; |", {"$HOME", "`id`", "*.py", ";", "|"}},
           // Bytes that are not UTF-8 are kept.
           {"a\xff b", {"a\xff", "b"}},
       }) {
    auto words = SplitRaverereArgs(c.text);
    ASSERT_THAT(words, IsOk()) << c.text;
    EXPECT_THAT(*words, ElementsAreArray(c.words)) << c.text;
  }
}

TEST(SplitRaverereArgsTest, Unterminated) {
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"tail\\", "unterminated escape"},
           {"\"a\\", "unterminated escape"},
           {"'open", "unterminated single quote"},
           {"x 'a\\''", "unterminated single quote"},  // no escape inside single quotes
           {"--name \"my run", "unterminated double quote"},
           {"\"it's", "unterminated double quote"},
           {"don't'", "unterminated single quote"},  // the last quote follows a word character only
       }) {
    EXPECT_THAT(SplitRaverereArgs(c.text), IsErrorWithMessage(c.error)) << c.text;
  }
}

TEST(IsRaverereWordRuneTest, LettersDigitsAndUnderscore) {
  for (char32_t c :
       {U'a', U'Z', U'0', U'9', U'_', U'é', U'ß', U'Ж', U'λ', U'中', U'ー', U'٣', U'५', U'𝐀'}) {
    EXPECT_TRUE(IsRaverereWordRune(c)) << static_cast<uint32_t>(c);
  }
  // Punctuation, spaces, marks, symbols and numbers that are no decimal digits.
  for (char32_t c : {U'-', U'.', U'\'', U'"', U' ', U'\u00a0', U'\u0301', U'€', U'½', U'Ⅻ', U'²',
                     U'😀', char32_t{0xFFFD}}) {
    EXPECT_FALSE(IsRaverereWordRune(c)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace quorix::cli::ai
