#include "cli/input/diff/confirm_update.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

#include "cli/input/diff/hidden_values.h"
#include "cli/input/diff/unified_diff.h"
#include "cli/output/field_behavior.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/term/style.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/protobuf/patch.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::io::diff {

namespace pb = google::protobuf;
namespace grpcheader = vosdk::fieldmask::grpcheader;
using vosdk::fieldmask::mask::Mask;

namespace {

std::unexpected<Error> Internal(std::string_view what, Error cause) {
  return Fail(Error::Of(errors::InternalError{}, Error::Wrap(what, std::move(cause))));
}

// The colour of a diff line by its first character; none for context lines.
term::Style LineStyle(std::string_view line) {
  if (line.starts_with('+')) return {term::kGreen};
  if (line.starts_with('-')) return {term::kRed};
  if (line.starts_with('@')) return {term::kBrightYellow};
  return {};
}

}  // namespace

Status ConfirmUpdate(const pb::Message& current, const pb::Message& update, bool default_yes,
                     bool emit_unpopulated, const UpdateDiffEnvironment& env) {
  const grpcheader::Metadata none;
  auto metadata = grpcheader::EnsureMessageResetMaskInOutgoingContext(
      env.metadata ? *env.metadata : none, update);
  if (!metadata) return Internal("reset mask setting", metadata.error());
  Mask mask;
  const std::vector<std::string> values =
      grpcheader::ValuesInOutgoingContext(*metadata, grpcheader::kResetMaskHeader);
  for (size_t i = 0; i < values.size(); ++i) {
    auto parsed = vosdk::fieldmask::mask::Parse(values[i]);
    if (!parsed) return Internal(fmt::format("failed parse mask {}", i), parsed.error());
    if (Status merged = mask.Merge(*parsed); !merged)
      return Internal(fmt::format("failed merge mask {}", i), merged.error());
  }

  std::unique_ptr<pb::Message> original(current.New());
  original->CopyFrom(current);
  RemoveOutputOnlyFields(original.get());
  std::unique_ptr<pb::Message> patch(update.New());
  patch->CopyFrom(update);
  RemoveOutputOnlyFields(patch.get());
  std::unique_ptr<pb::Message> patched(original->New());
  patched->CopyFrom(*original);
  if (Status s = vosdk::fieldmask::protobuf::PatchWithResetMask(patched.get(), *patch, &mask); !s) {
    return Internal("patch the data", s.error());
  }

  const io::OutputFormat& format =
      env.format != nullptr ? *env.format : io::OutputFormat::Default();
  auto before = MarshalOutput(*original, emit_unpopulated, format);
  if (!before) return Internal("marshal original", before.error());
  auto after = MarshalOutput(*patched, emit_unpopulated, format);
  if (!after) return Internal("marshal updated", after.error());
  if (*before == *after)
    return Fail(Error::Of(errors::InvalidArgumentError{}, "nothing to update"));

  if (vosdk::proto::HasSanitizer(*original->GetDescriptor())) {
    HideSecretsOfBoth(original.get(), patched.get());
    before = MarshalOutput(*original, emit_unpopulated, format);
    if (!before) return Internal("marshal original", before.error());
    after = MarshalOutput(*patched, emit_unpopulated, format);
    if (!after) return Internal("marshal updated", after.error());
  }
  const std::string text = UnifiedDiff(SplitLines(*before), SplitLines(*after), 3);

  std::ostream& out = env.out != nullptr ? *env.out : std::cout;
  const bool styled = env.styling.On(term::Text::kLines, term::Stream::kStdout);
  out << term::Paint(styled,
                     "Examine the update to be performed:", {term::kBrightCyan, term::kBold})
      << '\n';
  for (const std::string& line : SplitLines(text)) {
    const std::string_view bare = std::string_view(line).substr(0, line.size() - 1);
    out << term::Paint(styled, bare, LineStyle(bare)) << '\n';
  }
  out.flush();

  if (!env.confirm)
    return Fail(Error::Of(errors::InternalError{}, "no way to ask for confirmation"));
  auto yes = env.confirm("Do you want to perform this update?", default_yes);
  if (!yes) return Fail(yes.error());
  if (!*yes) return Fail(Error::Of(errors::CancelledByUserError{}, "update cancelled"));
  return Ok();
}

}  // namespace quorix::cli::io::diff
