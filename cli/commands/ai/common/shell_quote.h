// Words of a command line shown to the user, quoted so that a POSIX shell reads each back
// as it is, with as little quoting as that takes.
//
//   ShellQuote("8080:80/tcp")   // 8080:80/tcp
//   ShellQuote("a b")           // 'a b'
//   ShellQuote("it's")          // "it's"
//   ShellQuote("it's $HOME")    // 'it'"'"'s $HOME'
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_SHELL_QUOTE_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_SHELL_QUOTE_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// `word` for a POSIX shell: '' when empty; unchanged when made only of - . / 0-9 : = @
/// A-Z _ a-z; in double quotes when it holds a single quote and none of " \ $ ` ! and
/// line feed or carriage return; otherwise in single quotes, each single quote written
/// as '"'"'.
std::string ShellQuote(std::string_view word);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_SHELL_QUOTE_H_
