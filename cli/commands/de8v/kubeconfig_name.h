// The names of a kubeconfig's clusters, users and contexts. kubectl refuses a whole file
// once one text in it holds DEL, a C1 control, U+FFFE or U+FFFF, escaped or not ("yaml:
// control characters are not allowed"), and so does every later `kubectl config` edit. NEL
// and the line and paragraph separators it writes back raw, as line breaks, which a YAML
// 1.2 reader (the program's own) does not fold: the name it reads back is another, and the
// next run would add a second entry. Other controls cannot be typed on its command line
// (NUL) or reach the terminal raw through `kubectl config get-contexts`. So a name holds
// none of these, and no byte that is not UTF-8:
//
//   KubeconfigName("a\ufffeb")             // "ab"
//   KubeconfigName("k8s-1")                // "k8s-1"
//   KubeconfigNameFault("a\x7f")           // "holds U+007F"
//   KubeconfigNameFault("k8s-1")           // ""
#ifndef QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NAME_H_
#define QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NAME_H_

#include <string>
#include <string_view>

namespace quorix::cli::de8v {

/// A name made from a text of the platform (a cluster's name and ID): `text` without the
/// characters, and the bytes, that a name cannot hold; the same name every run, so a later
/// run finds the entries of an earlier one.
std::string KubeconfigName(std::string_view text);

/// What keeps `name`, given by the user, from being a kubeconfig name: "holds U+0085"
/// (the first such character) or "holds a byte that is not UTF-8"; empty when nothing
/// does. The words follow "the value" in an error.
std::string KubeconfigNameFault(std::string_view name);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NAME_H_
