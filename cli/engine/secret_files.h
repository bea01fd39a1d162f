// SecretFiles: secret request flags read from a file or standard input.
//
// A secret given as a flag value stands in the command line, and so in the shell's
// history and the process list. Under the profile's `secret_file_flags` each secret flag
// (a sensitive bytes field, or a JSON list whose elements hold a sensitive field) gets a
// companion `--<flag>-file`: the file's raw bytes (for bytes) or its JSON list text become
// the flag's value, "-" reading standard input. The value is set through the flag itself,
// so it marks the flag changed and reaches the request, the reset mask and the debug log
// (sanitised) exactly as the flag's own value would.
//
//   SecretFiles files;
//   files.Define(cmd, request_flags.Set());   // after the request flags
//   ... parse ...
//   if (Status s = files.Apply(cmd, positional.input == "-"); !s) return s;
#ifndef QUORIX_CLI_ENGINE_SECRET_FILES_H_
#define QUORIX_CLI_ENGINE_SECRET_FILES_H_

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::engine {

/// See the file comment.
class SecretFiles {
 public:
  /// Defines `--<flag>-file` on `cmd` for every flag of `request_set` marked secret whose
  /// value is bytes or a JSON list (annotation `json_list`), in the set's order.
  void Define(Command& cmd, flags::FlagSet& request_set);

  /// Whether any companion was defined.
  bool empty() const { return companions_.empty(); }

  /// Reads each companion given into its flag: bad input when a flag and its companion
  /// are both given, when two companions, or a companion and the request input
  /// (`input_reads_stdin`), would read standard input, and when a file cannot be read.
  Status Apply(Command& cmd, bool input_reads_stdin);

 private:
  struct Companion {
    flags::Flag* target = nullptr;
    flags::Flag* flag = nullptr;
    bool bytes = false;  ///< raw bytes, sent to the flag as base64; else the JSON text
    std::string path;
  };
  std::vector<std::unique_ptr<Companion>> companions_;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_SECRET_FILES_H_
