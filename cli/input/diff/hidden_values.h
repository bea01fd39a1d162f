// HideSecretsOfBoth: the two sides of an update diff with their secrets hidden.
//
// The fields hidden are the ones no log shows (vosdk::proto::HidesValue: marked
// `sensitive` or `credentials`), at any depth. A text field (text or bytes, single or a
// list, or a map keyed by text) that holds a value shows "**HIDDEN**" in its place (a list
// one such element, a map one entry with that key); one that holds none is left empty, so
// setting or emptying it shows as a changed line. Where both sides hold a value and the
// values differ, the updated side shows "**HIDDEN** (changed)" instead, so that a changed
// secret is a changed line that reveals neither value. Fields of other kinds take their
// log form (vosdk::proto::HideField), and so does whatever lies inside a
// google.protobuf.Any.
//
// The sides are paired by field: single messages with each other, list elements by index,
// map values by key; a message with no counterpart is hidden on its own.
//
//   HideSecretsOfBoth(original.get(), patched.get());
#ifndef QUORIX_CLI_INPUT_DIFF_HIDDEN_VALUES_H_
#define QUORIX_CLI_INPUT_DIFF_HIDDEN_VALUES_H_

#include <google/protobuf/message.h>

#include <string_view>

namespace quorix::cli::io::diff {

/// What the updated side shows for a secret whose value changed.
inline constexpr std::string_view kHiddenChanged = "**HIDDEN** (changed)";

/// Hides the secrets of `before` and `after` in place (see the file comment). Both are of
/// one type; either may be null.
void HideSecretsOfBoth(google::protobuf::Message* before, google::protobuf::Message* after);

}  // namespace quorix::cli::io::diff

#endif  // QUORIX_CLI_INPUT_DIFF_HIDDEN_VALUES_H_
