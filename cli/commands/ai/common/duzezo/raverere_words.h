// The words of a failed job's command and argument texts, which the platform keeps as one
// text each. Quotes group and an escape keeps the next character, much as in a POSIX
// shell, with two differences: inside double quotes a backslash escapes any character, and
// a single quote between two word characters is an apostrophe, so that prose such as
// "don't stop" splits into the words it reads as.
//
//   SplitRaverereArgs(R"(--name 'my run' don't "a\"b")")  // --name, my run, don't, a"b
//   SplitRaverereArgs("'it''s'")                          // its
//   SplitRaverereArgs("tail\\")                           // error "unterminated escape"
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_WORDS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ai {

/// The words of `text` (none for an empty or blank text). Outside quotes a space, tab,
/// carriage return or line feed parts words; an empty quoted pair is an empty word. Plain
/// errors: "unterminated escape" for a trailing backslash, "unterminated single quote" and
/// "unterminated double quote". Bytes that are not UTF-8 are kept as they are.
Result<std::vector<std::string>> SplitRaverereArgs(std::string_view text);

/// Whether `code` is a word character: an underscore, a Unicode letter or a Unicode
/// decimal digit.
bool IsRaverereWordRune(char32_t code);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_WORDS_H_
