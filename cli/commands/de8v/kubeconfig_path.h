// Which kubeconfig file a run writes, picked as kubectl picks the file it writes, so that
// kubectl reads the entry where it was put:
//
//   --kubeconfig given     the path flags' rule (cli/core/abs_path.h): "~" and "~/x" under
//                          the home directory, "~bob/x" refused, a relative path made absolute
//   KUBECONFIG not empty   its entries split at ":", each taken as written (no "~"
//                          expanded, relative to the working folder), a repeated one dropped:
//                          the only entry left; else the first that exists (its links
//                          followed); else the last. An empty entry counts, and names no file.
//   otherwise              .kube/config under HOME (relative when HOME is empty)
//
//   KUBECONFIG=a:b, neither exists   → b
//   KUBECONFIG=a:b:c, b and c exist  → b
//   KUBECONFIG=a:, a missing         → refused: the empty entry
#ifndef QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_PATH_H_
#define QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_PATH_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::de8v {

/// The file of `flag` (--kubeconfig), `env` (KUBECONFIG) and `home` (HOME); see the file
/// comment. Errors, bad input (BadInputError): the flag's path refused by the path flags'
/// rule (BadPathError); an empty entry picked: "open : no such file or directory
/// (KUBECONFIG "a:" picks its empty entry)".
Result<std::string> KubeconfigPath(std::string_view flag, std::string_view env,
                                   std::string_view home);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_PATH_H_
