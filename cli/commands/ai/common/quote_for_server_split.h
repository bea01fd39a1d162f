// One argument of a workload, quoted for the platform, which receives a workload's
// arguments as one text and splits it into words by the rules of a POSIX shell's quoting:
// words part at blanks, double and single quotes group, a backslash escapes.
//
//   args += QuoteForServerSplit("--msg") + " " + QuoteForServerSplit("hello world");
//   // --msg "hello world"
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_QUOTE_FOR_SERVER_SPLIT_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_QUOTE_FOR_SERVER_SPLIT_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// `argument` with every backslash doubled and a backslash before every double quote;
/// put in double quotes when it is empty or holds a space, tab, line feed, carriage return
/// or single quote (left bare, a single quote would open a quoted span that swallows
/// the words after it).
std::string QuoteForServerSplit(std::string_view argument);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_QUOTE_FOR_SERVER_SPLIT_H_
