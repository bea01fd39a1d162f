// SecretFiles: the `--<flag>-file` companions of a command's secret flags (the profile's
// `secret_flag_sources`), which read a secret from a file or standard input so that it
// never stands in the command line (where other users' process lists and shell histories
// would show it).
//
// Each sensitive string request flag `--x` gets `--x-file <path>` after the request flags,
// mutually exclusive with it. Before the request flags are applied, every companion given
// is read ("-": the command's standard input), one trailing line break dropped, and the
// text set as the value of `--x`, which so counts as given: it keeps its message level,
// and reaches the request, the reset mask and the sanitised debug records as the flag's
// own value would. The secret itself is never part of an error.
//
//   SecretFiles secrets;
//   secrets.Define(cmd, request_flags);             // when the flags are built
//   Status s = secrets.Apply(cmd, positional.input);  // at the start of the run
#ifndef QUORIX_CLI_ENGINE_SECRET_FILES_H_
#define QUORIX_CLI_ENGINE_SECRET_FILES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/engine/request_flags.h"

namespace quorix::cli::engine {

class SecretFiles {
 public:
  /// Defines the companions of the secret flags of `request_flags` on `cmd`, whose flag
  /// set already holds the request flags.
  void Define(Command& cmd, const RequestFlags& request_flags);

  /// The names of the secret flags that got a companion, in flag order.
  std::vector<std::string> SecretFlags() const;

  /// Reads every companion given and sets its secret flag from it. `positional_input` is
  /// the run's positional input text: "-" there reads standard input too, and one stream
  /// cannot feed both. Failures are bad input and name the flag and the file, never the
  /// text read.
  Status Apply(Command& cmd, std::string_view positional_input) const;

 private:
  struct Companion {
    std::string secret;  ///< "admin-password"
    std::string file;    ///< "admin-password-file"
    std::unique_ptr<std::string> path;
  };
  std::vector<Companion> companions_;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_SECRET_FILES_H_
