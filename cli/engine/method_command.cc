#include "cli/engine/method_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/app/deps/deps.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/engine/alpha_operation.h"
#include "cli/engine/export_branch.h"
#include "cli/engine/flag_aliases.h"
#include "cli/engine/help_block.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/naming.h"
#include "cli/engine/page_ahead.h"
#include "cli/engine/positional_id.h"
#include "cli/engine/preflight_step.h"
#include "cli/engine/request_flags.h"
#include "cli/engine/reset_mask.h"
#include "cli/engine/schema_facts.h"
#include "cli/engine/secret_files.h"
#include "cli/engine/update_flavour.h"
#include "cli/engine/usage_entry.h"
#include "cli/engine/validate_only.h"
#include "cli/flags/flag_set_ops.h"
#include "cli/globals/global_options.h"
#include "cli/input/input.h"
#include "cli/output/list_output.h"
#include "cli/output/output.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/interactive_input.h"
#include "cli/terminal/interactive/paged_list.h"
#include "cli/terminal/interactive/spinner.h"
#include "quorix/annotations.pb.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/proto/fieldmask/protobuf/patch.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/services/client/invoke.h"
#include "vosdk/services/schema/method_marks.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace client = vosdk::services::client;

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\n";
    out += l;
  }
  return out;
}

// Whether the schema marks the method as one that pages.
bool MarkedPaginated(const pb::MethodDescriptor& method) {
  const pb::MethodOptions& options = method.options();
  for (int i = 0; i < options.ExtensionSize(::quorix::method_behavior); ++i) {
    if (options.GetExtension(::quorix::method_behavior, i) == ::quorix::METHOD_PAGINATED)
      return true;
  }
  return false;
}

// The state of one method command, shared by its flags builder and run function.
class MethodCommand {
 public:
  explicit MethodCommand(const MethodSpec& spec) : spec_(spec) {}

  void BuildFlags(Command& cmd) {
    // What the command calls, for whoever checks the tree against the schema; set here,
    // not with the node, so that building the tree stays as cheap as it is.
    cmd.SetAnnotation(kApiMethod, Text::Borrowed(spec_.method->path));
    method_ = ResolveMethod();
    if (method_ == nullptr) return;  // the run reports it
    const PackageProfile& profile = *spec_.package->profile;
    request_flags_ = RequestFlags::Build(*method_->input_type(), profile, Selection(),
                                         HasResourceGet(*spec_.package, *method_->service())
                                             ? LabelEdits::kRelative
                                             : LabelEdits::kWholeOnly);
    flags::FlagSet& request_set = request_flags_->Set();
    flags::SetAnnotationToAllFlags(request_set, kGeneratedFromProto, {"true"});
    if (spec_.flavour == Flavour::kUpdate)
      update_flags_.Define(
          cmd, PrintsResource(), spec_.method->Has(client::kMetadataField),
          spec_.method->Has(client::kOperation) || spec_.method->Has(client::kAlphaOperation));
    if (IsOperation()) {
      cmd.Flags().BoolVar(&async_, "async", false, Text::Borrowed(AsyncUsage(PrintsResource())));
      if (spec_.flavour == Flavour::kCreate) {
        cmd.Flags().BoolVar(&interactive_, {"interactive", 'i'}, false,
                            "If set, suggests to insert field values in interactive mode");
      }
    }
    if (IsModalList()) {
      cmd.Flags().BoolVar(&interactive_, {"interactive", 'i'}, false,
                          "If set, runs a pagination on an alternate screen");
      cmd.Flags().BoolVar(&all_, "all", false, "List all the elements. Resets --page-size.");
    }
    cmd.Flags().AddFlagSet(request_set);
    if (profile.secret_flag_sources == SecretFlagSources::kValueOrFile)
      secrets_.Define(cmd, *request_flags_);
    // A create or an update of a service with a preflight method checks its change first.
    if ((spec_.flavour == Flavour::kCreate || spec_.flavour == Flavour::kUpdate) &&
        !spec_.method->Has(client::kAlphaOperation)) {
      preflight_ = std::make_unique<PreflightStep>(*spec_.package, *spec_.service);
      preflight_->AddFlags(cmd);
    }
    cmd.Flags().SetSortFlags(false);
    InstallFlagAliases(cmd, spec_.recipe, request_set, profile);
    for (const FlagField* ff : request_flags_->EnumFields()) {
      std::vector<std::string> names = ff->enum_list_value != nullptr
                                           ? ff->enum_list_value->PossibleValuesSet()
                                           : ff->enum_value->PossibleValuesSet();
      Status s = cmd.RegisterFlagCompletionFunc(
          ff->flag->Name(), FixedCompletions(std::move(names), kShellCompDirectiveNoFileComp));
      if (!s) {
        std::fprintf(stderr, "register flag completion for \"%s\" flag: %s\n",
                     std::string(ff->flag->Name()).c_str(), s.error().Message().c_str());
        std::exit(2);
      }
    }
    request_flags_->AnnotateOneofExclusions(cmd.Flags());
    if (spec_.flavour == Flavour::kUpdate) UpdateFlags::MarkLabelExclusions(cmd, *request_flags_);
    if (WritesRequestSchema(*method_->input_type(), Selection(), request_flags_->profile()))
      cmd.SetAnnotation(kInputJsonSchema, RequestSchemaText(*method_->input_type(), Selection(),
                                                            request_flags_->profile()));
    cmd.SetAnnotation(kHelpOldTemplate, OldHelpTemplate(*request_flags_));
  }

  // The run in phases: the shared preparation (dependencies, positional arguments, the
  // ID, the flags applied), then either the update flavour, which merges its input its own
  // way, or the shared merge of input and flags; validate-only mode stops both before any
  // call; then the flavour's call.
  Status Run(const CommandRun& cmd, Args args) {
    auto prepared = Prepare(cmd, args);
    if (!prepared) return Fail(prepared.error());
    if (spec_.flavour == Flavour::kUpdate) {
      return RunUpdate(cmd,
                       {.package = spec_.package,
                        .method = spec_.method,
                        .descriptor = method_,
                        .request_flags = request_flags_.get(),
                        .deps = prepared->deps,
                        .input = prepared->positional.input,
                        .bound = std::move(prepared->bound),
                        .preflight = preflight_.get()},
                       update_flags_);
    }
    auto merged = MergeInput(cmd, *prepared);
    if (!merged) return Fail(merged.error());
    std::unique_ptr<pb::Message> request = std::move(*merged);
    const std::shared_ptr<Deps>& deps = prepared->deps;
    if (ValidateOnlyMode(deps->env)) {
      // The rules judge the request as the client would send it: its parent ID filled from
      // the profile, so a run that would succeed also validates.
      if (deps->sdk) FillParentOfCall(*vosdk::iface::WrapSDK(deps->sdk), *spec_.method, *request);
      return ValidateRequest(*request);
    }

    const log::Logger& logger = deps->logger;
    if (!deps->sdk) {
      return Fail(
          errors::NewInternalError(Error("no SDK to call " + std::string(spec_.method->path) +
                                         " with: the assistant settings skipped it")));
    }
    std::shared_ptr<vosdk::iface::SDKWithParentID> sdk = vosdk::iface::WrapSDK(deps->sdk);
    vosdk::conn::CallContext ctx = RunCallContext(cmd.GetContext());
    const GlobalOptions& globals = deps->globals;
    if (IsModalList()) return RunList(cmd, globals, *sdk, ctx, logger, *request);
    if (IsOperation()) return RunOperation(cmd, globals, sdk, ctx, logger, *request);
    logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(request.get())}});
    std::unique_ptr<pb::Message> response = NewMessage(method_->output_type());
    if (auto c = Call(*sdk, ctx, *request, response.get()); !c) return Fail(c.error());
    // The read has shown that the resource is there; the export reads it again its own way.
    if (Exports() && ExportRequested(*globals.format))
      return ExportResource(cmd, *deps, ctx, spec_.service->export_name, ExportId(*request));
    return PrintMessage(cmd, *globals.format, *response);
  }

 private:
  // What the shared preparation gives every flavour.
  struct Prepared {
    std::shared_ptr<Deps> deps;
    io::PositionalArgs positional;
    /// The flag-bound request, flags applied.
    std::unique_ptr<pb::Message> bound;
  };

  Result<Prepared> Prepare(const CommandRun& cmd, Args args) {
    auto deps = GetDepsFromContext(cmd.GetContext());
    if (!deps) return Fail(deps.error());
    // A command that does not export refuses the format before anything is called, so a
    // create or delete never takes effect only to fail at printing.
    if (!Exports()) {
      if (Status s = io::RefuseTerraformFormat(*(*deps)->globals.format); !s)
        return Fail(s.error());
    }
    if (method_ == nullptr || !request_flags_) {
      return Fail(errors::NewInternalError(
          Error("method " + std::string(spec_.method->path) + " is not in the schema")));
    }
    auto positional = io::ParsePositionalArgs(args);
    if (!positional) return Fail(positional.error());
    if (Status s = PlacePositionalId(cmd, positional->id, *request_flags_); !s)
      return Fail(s.error());
    if (Status s = secrets_.Apply(cmd, positional->input); !s) return Fail(s.error());
    std::vector<std::string> warnings;
    auto bound = request_flags_->Apply(&warnings);
    if (!bound) return Fail(bound.error());
    if (!warnings.empty()) io::PrintWarnCMD(cmd, Joined(warnings));
    return Prepared{
        .deps = std::move(*deps), .positional = std::move(*positional), .bound = std::move(*bound)};
  }

  // The input read, and the flag-bound request laid over it under the flags' reset mask.
  Result<std::unique_ptr<pb::Message>> MergeInput(const CommandRun& cmd, const Prepared& prepared) {
    std::unique_ptr<pb::Message> request = NewMessage(method_->input_type());
    const std::string& file = prepared.deps->globals.input_file;
    if (Status s = io::UnmarshalInput(cmd.InOrStdin(), prepared.positional.input, request.get(),
                                      file, prepared.deps->env);
        !s)
      return Fail(s.error());
    auto mask = ResetMaskByFlags(cmd.RunFlags());
    if (!mask)
      return Fail(errors::NewInternalError(Error::Wrap("calculate reset mask", mask.error())));
    if ((!prepared.positional.input.empty() || !file.empty()) &&
        flags::HasChanged(request_flags_->Set())) {
      prepared.deps->logger.Debug("Merge the request from input with flags",
                                  {{"input", vosdk::proto::LogValue(request.get())},
                                   {"flags", vosdk::proto::LogValue(prepared.bound.get())},
                                   {"reset_mask", mask->String()}});
    }
    if (Status s =
            vosdk::fieldmask::protobuf::PatchWithResetMask(request.get(), *prepared.bound, &*mask);
        !s)
      return Fail(errors::NewInternalError(s.error()));
    return request;
  }

  const pb::MethodDescriptor* ResolveMethod() const {
    const pb::ServiceDescriptor* service = ServiceDescriptorOf(*spec_.service);
    if (service == nullptr) return nullptr;
    return service->FindMethodByName(std::string(spec_.method->name));
  }

  // A create request has no identifier of its own: the service gives it.
  // An update offers only what may change after creation.
  FieldSelection Selection() const {
    switch (spec_.flavour) {
      case Flavour::kCreate:
        return FieldSelection::kCreate;
      case Flavour::kUpdate:
        return FieldSelection::kUpdate;
      default:
        return FieldSelection::kAll;
    }
  }

  // The operation flavours that share RunOperation (update has a run of its own).
  bool IsOperation() const {
    return spec_.flavour == Flavour::kCreate || spec_.flavour == Flavour::kDelete ||
           spec_.flavour == Flavour::kOperation;
  }

  // A get of a service whose recipe names its export type.
  bool Exports() const {
    return spec_.flavour == Flavour::kRead && spec_.method->name == "Get" &&
           !spec_.service->export_name.empty();
  }

  // Whether the operation's end prints the resource it names (and --async says so): not
  // for the flavours that print the operation, nor for a service without a Get to read
  // the resource with.
  bool PrintsResource() const {
    if (spec_.flavour == Flavour::kDelete || method_ == nullptr) return false;
    return HasResourceGet(*spec_.package, *method_->service());
  }

  bool IsModalList() const {
    if (spec_.flavour != Flavour::kList || method_ == nullptr) return false;
    // Under the schema's mark a list other than List pages only when marked.
    if (spec_.package->profile->paged_lists == PagedLists::kListAndPaginatedMark &&
        spec_.method->name != "List" && !MarkedPaginated(*method_))
      return false;
    return method_->input_type()->FindFieldByName("page_token") != nullptr &&
           method_->output_type()->FindFieldByName("next_page_token") != nullptr;
  }

  Result<std::shared_ptr<vosdk::conn::Connection>> Call(vosdk::iface::SDKWithParentID& sdk,
                                                        const vosdk::conn::CallContext& ctx,
                                                        pb::Message& request,
                                                        pb::Message* response) const {
    return CallMethod(sdk, *spec_.method, ctx, request, response);
  }

  Status RunList(const CommandRun& cmd, const GlobalOptions& globals,
                 vosdk::iface::SDKWithParentID& sdk, const vosdk::conn::CallContext& ctx,
                 const log::Logger& logger, pb::Message& request) {
    const io::OutputFormat& format = *globals.format;
    const pb::Descriptor* req_type = method_->input_type();
    const pb::FieldDescriptor* page_token = req_type->FindFieldByName("page_token");
    const pb::FieldDescriptor* page_size = req_type->FindFieldByName("page_size");
    const pb::FieldDescriptor* next_token =
        method_->output_type()->FindFieldByName("next_page_token");
    const pb::FieldDescriptor* items =
        vosdk::services::schema::ListItemsField(*method_->output_type());
    const pb::Reflection* rr = request.GetReflection();

    if (all_) {
      if (page_size != nullptr && page_size->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64)
        rr->SetInt64(&request, page_size, 0);
      logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(&request)}});
      std::function<void()> stop = interactive::StartSpinner(
          RunRecordOf(cmd.GetContext()), {interactive::WithSpinnerWriter(cmd.OutOrStdout()),
                                          interactive::WithSpinnerHiddenCursor(false)});
      struct StopOnExit {
        std::function<void()>& stop;
        ~StopOnExit() { stop(); }
      } stop_on_exit{stop};
      // Each page is encoded as it comes, while the next one is fetched: the text is that
      // of the response holding every page's items, and it is printed once the last page
      // is in, so a page that fails leaves nothing printed.
      const pb::Descriptor& type = *method_->output_type();
      io::ListOutput output(type, items, format, vosdk::proto::HasSanitizer(type));
      PageAhead ahead(*pb::MessageFactory::generated_factory()->GetPrototype(&type),
                      [&, this](pb::Message& page) -> Status {
                        if (auto c = Call(sdk, ctx, request, &page); !c) return Fail(c.error());
                        return Ok();
                      });
      Status read = ReadPages(
          ahead, rr->GetString(request, page_token),
          [&](const pb::Message& page) {
            return page.GetReflection()->GetString(page, next_token);
          },
          [&](std::string token) { rr->SetString(&request, page_token, std::move(token)); },
          [&](pb::Message& page) { output.Add(page); });
      if (!read) return read;
      stop();
      return PrintList(cmd, output, type);
    }

    logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(&request)}});
    if (interactive_) {
      auto fetch = [&, this](const std::string& token) -> Result<interactive::Page> {
        rr->SetString(&request, page_token, token);
        std::unique_ptr<pb::Message> page = NewMessage(method_->output_type());
        if (auto c = Call(sdk, ctx, request, page.get()); !c) return Fail(c.error());
        const pb::Reflection* pr = page->GetReflection();
        interactive::Page out;
        out.next_page_token = pr->GetString(*page, next_token);
        pr->ClearField(page.get(), next_token);
        auto text = io::MarshalOutput(*page, /*emit_unpopulated=*/false, format);
        if (!text) return Fail(text.error());
        out.text = std::move(*text);
        return out;
      };
      return interactive::RunPagedList(fetch, rr->GetString(request, page_token),
                                       EnvironmentOf(cmd.GetContext()));
    }
    std::unique_ptr<pb::Message> response = NewMessage(method_->output_type());
    if (auto c = Call(sdk, ctx, request, response.get()); !c) return Fail(c.error());
    return PrintMessage(cmd, format, *response);
  }

  // Prompts for the request's fields. An empty parent ID is first filled as the call would
  // fill it, so that the prompt offers the profile's ID that the resource's parent accepts
  // (the project, or the tenant, by the method's kinds); a given one stays.
  Status FillInteractively(const CommandRun& cmd, const io::OutputFormat& format,
                           const vosdk::iface::SDKWithParentID& sdk, pb::Message& request) const {
    FillParentOfCall(sdk, *spec_.method, request);
    return interactive::InteractiveInput(cmd, &request, format);
  }

  Status RunOperation(const CommandRun& cmd, const GlobalOptions& globals,
                      const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                      const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                      pb::Message& request) {
    if (spec_.flavour == Flavour::kCreate && interactive_) {
      if (Status s = FillInteractively(cmd, *globals.format, *sdk, request); !s) return s;
    }
    logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(&request)}});
    if (spec_.method->Has(client::kAlphaOperation)) {
      return RunAlphaOperation(cmd, globals, sdk, *spec_.package, *method_->service(),
                               *spec_.method, ctx, logger, request,
                               {.async = async_, .fetch_resource = PrintsResource()});
    }
    if (spec_.flavour == Flavour::kCreate && preflight_ != nullptr) {
      auto go =
          preflight_->Run(cmd, sdk, ctx, request,
                          ::quorix::common::v1::PreflightCheckContext::CREATE, *globals.format);
      if (!go) return Fail(go.error());
      if (!*go) return Ok();  // a dry run: the check was all that was asked
    }
    auto op = CallOperationMethod(sdk, *spec_.method, ctx, request);
    if (!op) return Fail(op.error());
    return FinishOperation(cmd, globals, *sdk, *spec_.package, *method_->service(), ctx, logger,
                           *op, {.async = async_, .fetch_resource = PrintsResource()});
  }

  MethodSpec spec_;
  const pb::MethodDescriptor* method_ = nullptr;
  std::unique_ptr<RequestFlags> request_flags_;
  SecretFiles secrets_;
  bool interactive_ = false;
  bool all_ = false;
  bool async_ = false;
  UpdateFlags update_flags_;
  /// Create and update only; its flags are bound into it, so it never moves.
  std::unique_ptr<PreflightStep> preflight_;
};

}  // namespace

bool TakesIdArgument(const PackageProfile& profile, const client::Method& method, Flavour flavour) {
  const std::string_view name = method.name;
  switch (profile.id_argument) {
    case IdArgument::kGetUpdateDelete:
      return name == "Get" || name == "Update" || name == "Delete";
    case IdArgument::kGetUpdateDeleteStartStop:
      return name == "Get" || name == "Update" || name == "Delete" || name == "Start" ||
             name == "Stop";
    case IdArgument::kIdFlag:
      // The same rule as the request flags' selection: a create's metadata has no ID.
      return method.Has(client::kIdField) ||
             (method.Has(client::kMetadataField) && flavour != Flavour::kCreate);
  }
  return false;
}

std::optional<Flavour> FlavourOf(const PackageProfile& profile, const client::Method& method) {
  switch (profile.method_commands) {
    case MethodCommands::kEvery:
      break;
    case MethodCommands::kWithoutCreateAndList:
      if (method.name == "Create" || method.name == "List") return std::nullopt;
      break;
  }
  if (method.Has(client::kAlphaOperation)) return AlphaFlavourOf(profile, method);
  // The schema's other updaters (METHOD_UPDATER, whose typed client sends the reset mask)
  // change what exists as Update does.
  if (method.Has(client::kOperation))
    return OperationFlavourOf(profile, method.name, method.Has(client::kResetMask));
  // An Update that answers at once with what it changed (the maintenance one) still takes
  // the update's modes, reset mask, labels and diff; it prints its answer.
  if (method.name == "Update" && method.Has(client::kResetMask)) return Flavour::kUpdate;
  // A list by one of these names gets the paging modes when its messages page (and, under
  // the schema's mark, when the schema marks it); the others run as reads.
  bool lists = method.name == "List";
  switch (profile.paged_lists) {
    case PagedLists::kListOnly:
      break;
    case PagedLists::kListAndListAggregated:
      lists = lists || method.name == "ListAggregated";
      break;
    case PagedLists::kListAndPaginatedMark:
      lists = lists || method.name.starts_with("List");
      break;
  }
  return lists ? Flavour::kList : Flavour::kRead;
}

std::unique_ptr<Command> NewMethodCommand(const MethodSpec& spec) {
  std::string name = spec.recipe != nullptr && !spec.recipe->rename.empty()
                         ? std::string(spec.recipe->rename)
                         : KebabCase(spec.method->name);
  if (spec.id_argument) name += " [id]";
  auto cmd = std::make_unique<Command>(Text(name));
  std::string full_name = std::string(spec.service->service) + "." + std::string(spec.method->name);
  cmd->SetShort(Text::Borrowed(CommentOf(full_name)));
  if (spec.recipe != nullptr) cmd->SetExample(Text::Borrowed(spec.recipe->example));
  cmd->SetArgsValidator(MaximumNArgs(spec.id_argument ? 2 : 1));
  cmd->SetAnnotation(kGeneratedFromProto, "true");
  cmd->SetAnnotation(kFlagAliases, FlagAliasesAnnotation(spec.recipe));
  cmd->SetAnnotation(kNonlocalAliasesUnprocessed,
                     Text::Borrowed(spec.recipe != nullptr ? spec.recipe->nonlocal_aliases : ""));
  // A recipe may end an action as a delete: what its operation names is not there to read.
  MethodSpec own = spec;
  if (own.flavour == Flavour::kOperation && own.recipe != nullptr && own.recipe->prints_operation)
    own.flavour = Flavour::kDelete;
  auto state = std::make_shared<MethodCommand>(own);
  cmd->AddFlagsBuilder([state](Command& c) { state->BuildFlags(c); });
  cmd->SetRun([state](CommandRun& c, Args args) { return state->Run(c, args); });
  return cmd;
}

}  // namespace quorix::cli::engine
