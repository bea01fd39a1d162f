// A text as one word of a POSIX shell (sh, dash, bash) that reads back as the same bytes,
// for a command the program advises the user to run (`cp <copy> <file> && rm <copy>`): one
// that works whatever a file name holds, copied from a terminal or from a log, and that
// shows as it is where the program's messages escape what a terminal would act on
// (EscapeControls, quote.h).
//
//   ShellWord("config.yaml")        config.yaml
//   ShellWord("my config.yaml")     'my config.yaml'
//   ShellWord("it's")               'it'\''s'
//   ShellWord("c\x1b[31m.yaml")     'c'"$(printf '\033')"'[31m.yaml'
#ifndef QUORIX_BASE_SHELL_WORD_H_
#define QUORIX_BASE_SHELL_WORD_H_

#include <string>
#include <string_view>

namespace quorix {

/// `text` as it is where each of its bytes is a letter, a digit or one of `/._-+,:@%=`
/// (and it is not empty); otherwise in single quotes, each `'` as `'\''`, and each byte
/// that a message would not show as it is (a control character but the line break, DEL,
/// a code point Quote escapes, a byte that is not UTF-8) written by the shell's own printf,
/// `"$(printf '\NNN')"` in octal. A line break stays within the quotes: a command
/// substitution would drop it. A word that starts with `-` is still an option to the
/// command it is given to: callers pass paths that start with `/`, or `--` before them.
std::string ShellWord(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_SHELL_WORD_H_
