// ConfirmUpdate: shows what an update request would change in a resource and asks
// whether to go on.
//
// The resource as the server would see it after the update is the current resource
// patched with the request under the request's reset mask (the X-ResetMask values of the
// call's metadata, or the mask the request implies). Both are rendered in the current
// output format with output-only fields removed and their secrets hidden
// (hidden_values.h), and their unified diff is printed, coloured as the run's lines are
// (term::Text::kLines: the colour switch, unless NO_COLOR is non-empty; removed lines red,
// added green, hunk headers bright yellow, the heading bright cyan and bold):
//
//   Examine the update to be performed:
//   @@ -4,3 +4,3 @@
//    spec:
//   -  description: old
//   +  description: new
//
// then "Do you want to perform this update?" is asked. Whether anything changes is
// decided on the real values, so a changed secret is an update like any other.
#ifndef QUORIX_CLI_INPUT_DIFF_CONFIRM_UPDATE_H_
#define QUORIX_CLI_INPUT_DIFF_CONFIRM_UPDATE_H_

#include <google/protobuf/message.h>

#include <functional>
#include <ostream>
#include <string_view>

#include "base/result.h"
#include "cli/core/styling.h"
#include "cli/output/output_format.h"
#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"

namespace quorix::cli::io::diff {

/// Asks a yes/no question with a default answer; false also at the end of input.
using ConfirmFunc = std::function<Result<bool>(std::string_view question, bool default_yes)>;

/// What ConfirmUpdate needs of the running command.
struct UpdateDiffEnvironment {
  /// The outgoing metadata of the command's context (null: none).
  const vosdk::fieldmask::grpcheader::Metadata* metadata = nullptr;
  /// Where the diff is printed: the command's output.
  std::ostream* out = nullptr;
  /// The output format to render with (the run's --format); "yaml" when null.
  const io::OutputFormat* format = nullptr;
  /// The run's styling (io::StylingOf the command).
  term::Styling styling;
  /// The question.
  ConfirmFunc confirm;
};

/// Shows the diff and asks; see the file comment. Returns no error when the user
/// confirmed. Errors: internal errors ("reset mask setting: %w", "failed parse mask %d:
/// %w", "failed merge mask %d: %w", "patch the data: %w", "marshal original: %w",
/// "marshal updated: %w"), an invalid-argument error "nothing to update" when nothing
/// changes, a cancelled-by-user error "update cancelled" on no.
Status ConfirmUpdate(const google::protobuf::Message& current,
                     const google::protobuf::Message& update, bool default_yes,
                     bool emit_unpopulated, const UpdateDiffEnvironment& env);

}  // namespace quorix::cli::io::diff

#endif  // QUORIX_CLI_INPUT_DIFF_CONFIRM_UPDATE_H_
