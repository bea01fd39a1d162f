#include "cli/engine/update_flavour.h"

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/core/command_run.h"
#include "cli/engine/alpha_operation.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/reset_mask.h"
#include "cli/engine/validate_only.h"
#include "cli/flags/flag_set_ops.h"
#include "cli/globals/global_options.h"
#include "cli/input/diff/confirm_update.h"
#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/confirm.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"
#include "vosdk/proto/fieldmask/protobuf/patch.h"
#include "vosdk/proto/sanitize/log_value.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace grpcheader = vosdk::fieldmask::grpcheader;
using vosdk::fieldmask::mask::Mask;

namespace {

// The resource before the update: fetched at its first use, and that outcome, resource
// or error, serves every later use of the run.
class CurrentResource {
 public:
  using Fetch = std::function<Result<std::unique_ptr<pb::Message>>()>;
  explicit CurrentResource(Fetch fetch) : fetch_(std::move(fetch)) {}

  Result<const pb::Message*> Get() {
    if (!outcome_) outcome_.emplace(fetch_());
    if (!*outcome_) return Fail(errors::NewExtraCallError(outcome_->error()));
    return outcome_->value().get();
  }

 private:
  Fetch fetch_;
  std::optional<Result<std::unique_ptr<pb::Message>>> outcome_;
};

// The singular message field `name` of `message`'s type, or null.
const pb::FieldDescriptor* SingularMessageField(const pb::Descriptor& type, std::string_view name) {
  const pb::FieldDescriptor* f = type.FindFieldByName(std::string(name));
  if (f == nullptr || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE || f->is_repeated())
    return nullptr;
  return f;
}

// `metadata.id` of a request or resource; empty when it has none.
std::string MetadataId(const pb::Message& message) {
  const pb::FieldDescriptor* mf = SingularMessageField(*message.GetDescriptor(), "metadata");
  if (mf == nullptr || !message.GetReflection()->HasField(message, mf)) return "";
  const pb::Message& meta = message.GetReflection()->GetMessage(message, mf);
  const pb::FieldDescriptor* id = meta.GetDescriptor()->FindFieldByName("id");
  if (id == nullptr || id->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING || id->is_repeated())
    return "";
  return meta.GetReflection()->GetString(meta, id);
}

bool IsStringMap(const pb::FieldDescriptor* f) {
  return f != nullptr && f->is_map() &&
         f->message_type()->map_key()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
         f->message_type()->map_value()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING;
}

// The labels of a resource's metadata; none when it has no metadata (or no labels).
std::map<std::string, std::string> LabelsOf(const pb::Message& resource) {
  std::map<std::string, std::string> labels;
  const pb::FieldDescriptor* mf = SingularMessageField(*resource.GetDescriptor(), "metadata");
  if (mf == nullptr || !resource.GetReflection()->HasField(resource, mf)) return labels;
  const pb::Message& meta = resource.GetReflection()->GetMessage(resource, mf);
  const pb::FieldDescriptor* lf = meta.GetDescriptor()->FindFieldByName("labels");
  if (!IsStringMap(lf)) return labels;
  const pb::Reflection* r = meta.GetReflection();
  for (int i = 0; i < r->FieldSize(meta, lf); ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(meta, lf, i);
    const pb::Reflection* er = entry.GetReflection();
    labels[er->GetString(entry, lf->message_type()->map_key())] =
        er->GetString(entry, lf->message_type()->map_value());
  }
  return labels;
}

// Writes `labels` as the request's metadata labels, replacing what was there.
void SetLabels(pb::Message& request, const pb::FieldDescriptor& labels_field,
               const std::map<std::string, std::string>& labels) {
  const pb::FieldDescriptor* mf = SingularMessageField(*request.GetDescriptor(), "metadata");
  if (mf == nullptr || mf->message_type() != labels_field.containing_type()) return;
  pb::Message* meta = request.GetReflection()->MutableMessage(&request, mf);
  const pb::Reflection* r = meta->GetReflection();
  r->ClearField(meta, &labels_field);
  for (const auto& [key, value] : labels) {
    pb::Message* entry = r->AddMessage(meta, &labels_field);
    entry->GetReflection()->SetString(entry, labels_field.message_type()->map_key(), key);
    entry->GetReflection()->SetString(entry, labels_field.message_type()->map_value(), value);
  }
}

bool UsesRelativeLabels(const RelativeLabelFlags& labels) {
  return labels.field != nullptr && ((labels.add != nullptr && labels.add->Changed()) ||
                                     (labels.remove != nullptr && labels.remove->Changed()));
}

// The request's labels become the current labels, plus the pairs added, minus the keys
// removed (removal last). `current` is null when there is no resource to start from.
void ApplyRelativeLabels(pb::Message& request, const RelativeLabelFlags& labels,
                         const pb::Message* current) {
  std::map<std::string, std::string> result;
  if (current != nullptr) result = LabelsOf(*current);
  if (labels.add->Changed()) {
    for (const auto& [key, value] : labels.add_values) result[key] = value;
  }
  if (labels.remove->Changed()) {
    for (const std::string& key : labels.remove_values) result.erase(key);
  }
  SetLabels(request, *labels.field, result);
}

// The call context's outgoing metadata as the reset-mask header functions take it.
grpcheader::Metadata HeaderMetadata(const vosdk::conn::Metadata& outgoing) {
  grpcheader::Metadata md;
  for (const auto& [name, value] : outgoing.entries()) md.emplace(name, value);
  return md;
}

}  // namespace

void UpdateFlags::Define(Command& cmd, bool resource_get, bool names_resource,
                         bool answers_operation) {
  flags::FlagSet& set = cmd.Flags();
  set.BoolVar(&patch, "patch", true, "Update only specified fields");
  set.BoolVar(&full, "full", false,
              "Update full resource state. Automatically set to true if the --file or argument "
              "provided");
  set.StringArrayVar(&clear_mask, "clear-mask", {},
                     "Reset-mask field paths to clear in patch mode. Can be repeated");
  // Without a Get, or a resource the request names, there is no current resource to show
  // the change against.
  if (resource_get && names_resource)
    set.BoolVar(&diff, "diff", false, "Show diff of resource before committing update");
  // An update that answers at once with what it changed has nothing to leave running.
  if (answers_operation)
    set.BoolVar(&async, "async", false, Text::Borrowed(AsyncUsage(resource_get)));
}

void UpdateFlags::MarkLabelExclusions(Command& cmd, const RequestFlags& request_flags) {
  const RelativeLabelFlags& labels = request_flags.RelativeLabels();
  if (labels.field == nullptr) return;
  const std::string plain(labels.add->Name().substr(0, labels.add->Name().size() - 4));
  if (cmd.Flags().Lookup(plain) == nullptr) return;
  cmd.MarkFlagsMutuallyExclusive({plain, labels.add->Name()});
  cmd.MarkFlagsMutuallyExclusive({plain, labels.remove->Name()});
}

Status RunUpdate(const CommandRun& cmd, UpdateRun run, const UpdateFlags& flags) {
  const GlobalOptions& globals = run.deps->globals;
  const std::string& file = globals.input_file;
  auto mode =
      GetUpdateMode(cmd.RunFlags().Lookup("patch"), cmd.RunFlags().Lookup("full"), run.input, file);
  if (!mode) return Fail(mode.error());
  const bool patch_mode = *mode == kUpdateModePatch;

  std::unique_ptr<pb::Message> request = NewMessage(run.descriptor->input_type());
  auto input_mask =
      io::UnmarshalInputWithMask(cmd.InOrStdin(), run.input, request.get(), file, run.deps->env);
  if (!input_mask) return Fail(input_mask.error());

  auto mask = ResetMaskByFlags(cmd.RunFlags());
  if (!mask)
    return Fail(errors::NewInternalError(Error::Wrap("calculate reset mask", mask.error())));
  auto cleared = ResetMaskByPaths(flags.clear_mask);
  if (!cleared)
    return Fail(errors::NewBadInputError(Error::Wrap("parse --clear-mask", cleared.error())));
  if (Status s = mask->Merge(*cleared); !s) return Fail(errors::NewInternalError(s.error()));

  const log::Logger& deps_logger = run.deps->logger;
  if ((!run.input.empty() || !file.empty()) && flags::HasChanged(run.request_flags->Set())) {
    deps_logger.Debug("Merge the request from input with flags",
                      {{"input", vosdk::proto::LogValue(request.get())},
                       {"flags", vosdk::proto::LogValue(run.bound.get())},
                       {"reset_mask", mask->String()}});
  }
  // The relative labels replace the labels as a whole, so applying them to the merged
  // request gives what they would give in the flag-bound one, and the merged request is
  // where the resource's ID is, whether it came from the flags or the input.
  if (Status s = vosdk::fieldmask::protobuf::PatchWithResetMask(request.get(), *run.bound, &*mask);
      !s)
    return Fail(errors::NewInternalError(s.error()));
  const RelativeLabelFlags& labels = run.request_flags->RelativeLabels();

  // An assistant's dry run must change nothing: validate and stop before any call, the
  // current-resource fetch included.
  if (ValidateOnlyMode(run.deps->env)) {
    if (UsesRelativeLabels(labels)) ApplyRelativeLabels(*request, labels, nullptr);
    return ValidateRequest(*request);
  }
  if (!run.deps->sdk) {
    return Fail(errors::NewInternalError(Error("no SDK to call " + std::string(run.method->path) +
                                               " with: the assistant settings skipped it")));
  }
  std::shared_ptr<vosdk::iface::SDKWithParentID> sdk = vosdk::iface::WrapSDK(run.deps->sdk);
  // The run's reads (the current resource, the operation's polls, the final Get) go out
  // with `ctx`; only the Update and its check carry the reset mask (`update_ctx`).
  const vosdk::conn::CallContext ctx = RunCallContext(cmd.GetContext());
  vosdk::conn::CallContext update_ctx = ctx;
  const pb::ServiceDescriptor& service = *run.descriptor->service();
  const std::string id = MetadataId(*request);
  CurrentResource current([&]() { return FetchResource(*sdk, *run.package, service, ctx, id); });

  if (UsesRelativeLabels(labels)) {
    auto resource = current.Get();
    if (!resource) return Fail(resource.error());
    ApplyRelativeLabels(*request, labels, *resource);
  }

  const log::Logger logger = deps_logger.With({{"mode", std::string(*mode)}});
  if (patch_mode) {
    if (*input_mask) {
      if (Status s = mask->Merge(**input_mask); !s)
        return Fail(errors::NewInternalError(s.error()));
    }
    logger.Debug("Reset mask added", {{"mask", mask->String()}});
    auto header = grpcheader::AddMaskToOutgoingContext({}, grpcheader::kResetMaskHeader, *mask);
    if (!header) return Fail(errors::NewInternalError(header.error()));
    vosdk::conn::Metadata outgoing = ctx.Outgoing();
    for (const auto& [name, value] : *header) outgoing.Append(name, value);
    update_ctx = ctx.WithOutgoing(std::move(outgoing));
  }
  logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(request.get())}});
  if (run.preflight != nullptr) {
    // In patch mode the check carries the update's own reset mask; in full mode the mask
    // the request implies, as the update will.
    auto go =
        run.preflight->Run(cmd, sdk, update_ctx, *request,
                           ::quorix::common::v1::PreflightCheckContext::UPDATE, *globals.format);
    if (!go) return Fail(go.error());
    if (!*go) return Ok();  // a dry run: no diff, no update
  }

  if (flags.diff && !id.empty()) {
    auto resource = current.Get();
    if (!resource) return Fail(resource.error());
    // The change shown is the one the Update makes: its reset mask in patch mode.
    const grpcheader::Metadata metadata = HeaderMetadata(update_ctx.Outgoing());
    io::diff::UpdateDiffEnvironment env{
        .metadata = &metadata,
        .out = &cmd.OutOrStdout(),
        .format = globals.format,
        .styling = io::StylingOf(cmd),
        .confirm = [&cmd](std::string_view question, bool default_yes) -> Result<bool> {
          return interactive::Confirm(cmd, question, default_yes);
        }};
    if (Status s = io::diff::ConfirmUpdate(**resource, *request, /*default_yes=*/false,
                                           /*emit_unpopulated=*/false, env);
        !s)
      return s;
  }

  const OperationEnd end{.async = flags.async,
                         .fetch_resource = HasResourceGet(*run.package, service)};
  if (run.method->Has(vosdk::services::client::kAlphaOperation)) {
    auto op = CallAlphaOperationMethod(sdk, *run.method, update_ctx, *request);
    if (!op) return Fail(op.error());
    return FinishAlphaOperation(cmd, globals, *sdk, *run.package, service, ctx, logger, *op, end);
  }
  if (!run.method->Has(vosdk::services::client::kOperation)) {
    std::unique_ptr<pb::Message> answer = NewMessage(run.descriptor->output_type());
    auto called = CallMethod(*sdk, *run.method, update_ctx, *request, answer.get());
    if (!called) return Fail(called.error());
    return PrintMessage(cmd, *globals.format, *answer);
  }
  auto op = CallOperationMethod(sdk, *run.method, update_ctx, *request);
  if (!op) return Fail(op.error());
  return FinishOperation(cmd, globals, *sdk, *run.package, service, ctx, logger, *op, end);
}

}  // namespace quorix::cli::engine
