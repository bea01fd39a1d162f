// SecretFiles: the `--<flag>-file` companions of a command's secret flags (the profile's
// `secret_flag_sources`), which read a secret from a file or standard input so that it
// never stands in the command line (where other users' process lists and shell histories
// would show it).
//
// Each secret request flag `--x` (a flag marked Secret(): a sensitive field, or a JSON list
// whose elements hold one) of a string, bytes or JSON-list value gets `--x-file <path>`
// right after the request flags, mutually exclusive with it. Before the request flags are
// applied, every companion given is read ("-": the command's standard input) and set as
// the value of `--x`, by the type of its field:
//   - a string: the text, one trailing line break ("\n" or "\r\n") dropped, which the file
//     has rather than the secret; nothing left is bad input;
//   - bytes: the file's raw bytes, as they are (the flag takes them as base64);
//   - a JSON list: the file's text, as the flag's own value would be.
// `--x` so counts as given: it keeps its message level, and reaches the request, the reset
// mask and the sanitised debug records as the flag's own value would. The secret itself is
// never part of an error.
//
//   SecretFiles secrets;
//   secrets.Define(cmd, request_flags);               // when the flags are built
//   Status s = secrets.Apply(cmd, positional.input);  // at the start of the run
#ifndef QUORIX_CLI_ENGINE_SECRET_FILES_H_
#define QUORIX_CLI_ENGINE_SECRET_FILES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/request_flags.h"

namespace quorix::cli::engine {

/// See the file comment.
class SecretFiles {
 public:
  /// Defines the companions of the secret flags of `request_flags` on `cmd`, whose flag
  /// set already holds the request flags, in the request flags' order. A request flag
  /// that already has the companion's name keeps it, and its secret gets none.
  void Define(Command& cmd, const RequestFlags& request_flags);

  /// The names of the secret flags that got a companion, in flag order.
  std::vector<std::string> SecretFlags() const;

  /// Reads every companion given and sets its secret flag from it. `positional_input` is
  /// the run's positional input text: "-" there reads standard input, and one stream
  /// cannot feed both it and a companion, nor two companions. Failures are bad input and
  /// name the flag and the file, never the text read.
  Status Apply(const CommandRun& cmd, std::string_view positional_input) const;

 private:
  /// How the file's content becomes the flag's value, by the type of its field.
  enum class Form {
    kText,      ///< a string: one trailing line break dropped, never empty
    kBytes,     ///< bytes: the raw content, sent to the flag as base64
    kJsonList,  ///< a JSON list: the text as it is
  };
  struct Companion {
    std::string secret;  ///< "admin-password"
    std::string file;    ///< "admin-password-file"
    Form form = Form::kText;
    std::unique_ptr<std::string> path;
  };
  std::vector<Companion> companions_;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_SECRET_FILES_H_
