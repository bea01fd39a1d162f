#include "cli/engine/edit_command.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "base/environment.h"
#include "base/text.h"
#include "cli/aiassistant/assistant_config.h"
#include "cli/app/deps/deps.h"
#include "cli/app/errors/exit_code.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/engine/alpha_operation.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/naming.h"
#include "cli/engine/preflight_step.h"
#include "cli/engine/schema_facts.h"
#include "cli/flags/flag_set.h"
#include "cli/globals/global_options.h"
#include "cli/input/diff/confirm_update.h"
#include "cli/input/editor/editor.h"
#include "cli/input/input.h"
#include "cli/input/message_text.h"
#include "cli/input/proto_yaml.h"
#include "cli/output/output.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/confirm.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/validate/validator.h"
#include "vosdk/validate/violation.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace client = vosdk::services::client;

namespace {

constexpr char kEditorUsage[] = "Editor to run for action. Default: vi";
constexpr char kAsyncUsage[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource.";
constexpr char kEditShort[] =
    "Edit resource via external text editor. Uses get command to receive the current state.";
constexpr char kEditByNameShort[] =
    "Edit resource via external text editor. Uses get-by-name command to receive the current "
    "state.";
constexpr char kFixQuestion[] = "Would you like to fix your input?";
constexpr char kEditorSource[] = "external editor";

// Update answers an operation that the engine can follow (a v1 one, or an alpha one waited
// for by the alpha wrapper, as the alpha update commands wait), or it takes the reset mask
// and answers at once with what it changed (the maintenance Update).
const client::Method* EditableUpdate(const PackageRecipe& package, std::string_view service) {
  const client::Method* update = FindMethod(package, service, "Update");
  if (update == nullptr ||
      !(update->Has(client::kOperation) || update->Has(client::kAlphaOperation) ||
        update->Has(client::kResetMask)))
    return nullptr;
  return update;
}

bool AnswersOperation(const client::Method& m) {
  return m.Has(client::kOperation) || m.Has(client::kAlphaOperation);
}

const pb::Message* MetadataOf(const pb::Message& resource) {
  const pb::FieldDescriptor* f = resource.GetDescriptor()->FindFieldByName("metadata");
  if (f == nullptr || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE || f->is_repeated() ||
      !resource.GetReflection()->HasField(resource, f))
    return nullptr;
  return &resource.GetReflection()->GetMessage(resource, f);
}

std::string StringField(const pb::Message* message, std::string_view name) {
  if (message == nullptr) return "";
  const pb::FieldDescriptor* f = message->GetDescriptor()->FindFieldByName(std::string(name));
  if (f == nullptr || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING || f->is_repeated())
    return "";
  return message->GetReflection()->GetString(*message, f);
}

// The start of the temporary file's name: the resource's ID, else its name, cleaned for
// a file name, and "-"; nothing for a resource without metadata.
std::string FilePrefix(const pb::Message& resource) {
  const pb::Message* metadata = MetadataOf(resource);
  if (metadata == nullptr) return "";
  std::string id = StringField(metadata, "id");
  return io::editor::CleanFileNamePart(id.empty() ? StringField(metadata, "name") : id) + "-";
}

// The resource as the editor gets it. Only its metadata and spec go back to the service,
// so the secrets of the rest (an access key's status.secret) are hidden: the temporary
// file stays on disk when the run fails, and nothing of the rest would be sent anyway.
std::unique_ptr<pb::Message> EditableCopy(const pb::Message& resource) {
  std::unique_ptr<pb::Message> copy(resource.New());
  copy->CopyFrom(resource);
  vosdk::proto::Sanitize(copy.get());
  const pb::Reflection* r = resource.GetReflection();
  for (const char* name : {"metadata", "spec"}) {
    const pb::FieldDescriptor* f = resource.GetDescriptor()->FindFieldByName(name);
    if (f == nullptr || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE || f->is_repeated())
      continue;
    copy->GetReflection()->ClearField(copy.get(), f);
    if (r->HasField(resource, f))
      copy->GetReflection()->MutableMessage(copy.get(), f)->CopyFrom(r->GetMessage(resource, f));
  }
  return copy;
}

Status Decode(std::string_view kind, const std::string& text, pb::Message* resource) {
  // Both readers resolve an Any's payload type by name, registering its file first
  // (proto/descriptors.h). The edited texts are judged as a request document's are.
  if (kind == io::kFormatYAML) {
    Status s = io::UnmarshalYAML(text, resource);
    if (s) s = io::CheckMessageText(*resource);
    if (!s)
      return Fail(Error::Wrap(std::string("read protoyaml from ") + kEditorSource, s.error()));
    return Ok();
  }
  if (kind == io::kFormatJSON) {
    if (Status s = io::UnmarshalJSON(text, resource); !s)
      return Fail(Error::Wrap(std::string("read protojson from ") + kEditorSource, s.error()));
    return Ok();
  }
  return Fail(Error("unknown input type: " + std::string(kind)));
}

// The state of one edit command, shared by its flags builder and its run.
class EditCommand {
 public:
  EditCommand(const PackageRecipe& package, const ServiceRecipe& service, bool by_name)
      : package_(package), service_(service), by_name_(by_name) {}

  void BuildFlags(Command& cmd) {
    ResolveMethods();
    cmd.Flags().StringVar(&editor_, "editor", "", kEditorUsage);
    if (fetch_ != nullptr) {
      // The fetch request's own flags, bound to its top-level texts, 64-bit integers and
      // booleans (a get's resource version), with their schema comments as help texts
      // (none where the schema has none).
      const pb::Descriptor* type = fetch_->input_type();
      for (int i = 0; i < type->field_count(); ++i) {
        const pb::FieldDescriptor* f = type->field(i);
        if (f->is_repeated() || f->type() == pb::FieldDescriptor::TYPE_BYTES) continue;
        const std::string name = SnakeToKebab(f->name());
        const Text usage = Text::Borrowed(CommentOf(f->full_name()));
        auto bound = std::make_unique<BoundField>(f);
        switch (f->cpp_type()) {
          case pb::FieldDescriptor::CPPTYPE_STRING:
            fetch_flags_.StringVar(&bound->text, name, "", usage);
            break;
          case pb::FieldDescriptor::CPPTYPE_INT64:
            fetch_flags_.Int64Var(&bound->number, name, 0, usage);
            break;
          case pb::FieldDescriptor::CPPTYPE_BOOL:
            fetch_flags_.BoolVar(&bound->flag, name, false, usage);
            break;
          default:
            continue;
        }
        bound_.push_back(std::move(bound));
      }
      cmd.Flags().AddFlagSet(fetch_flags_);
    }
    preflight_ = std::make_unique<PreflightStep>(package_, service_);
    preflight_->AddFlags(cmd);
    // An update that answers at once has nothing to leave running.
    if (update_row_ == nullptr || AnswersOperation(*update_row_))
      cmd.Flags().BoolVar(&async_, "async", false, kAsyncUsage);
  }

  Status Run(const CommandRun& cmd, Args args) {
    auto deps = GetDepsFromContext(cmd.GetContext());
    if (!deps) return Fail(deps.error());
    const GlobalOptions& globals = (*deps)->globals;
    const io::OutputFormat& format = *globals.format;
    if (Status s = RefuseUnreadableFormat(format); !s) return s;
    if (fetch_ == nullptr || update_ == nullptr || fetch_row_ == nullptr ||
        update_row_ == nullptr) {
      return Fail(errors::NewInternalError(Error("service " + std::string(service_.service) +
                                                 " has no " + (by_name_ ? "GetByName" : "Get") +
                                                 " and Update in the schema")));
    }
    if (!by_name_) {
      std::string flag_id = cmd.RunFlags().GetString("id").value_or("");
      auto id = io::GetResourceID(args.size() == 1 ? std::string_view(args[0]) : "", flag_id);
      if (!id) return Fail(id.error());
      if (!id->empty()) {
        if (Status s = cmd.RunFlags().Set("id", *id); !s)
          return Fail(errors::NewInternalError(s.error()));
      }
    }
    if (!(*deps)->sdk) {
      return Fail(
          errors::NewInternalError(Error("no SDK to call " + std::string(update_row_->path) +
                                         " with: the assistant settings skipped it")));
    }
    std::shared_ptr<vosdk::iface::SDKWithParentID> sdk = vosdk::iface::WrapSDK((*deps)->sdk);
    vosdk::conn::CallContext ctx = RunCallContext(cmd.GetContext());
    const log::Logger& logger = (*deps)->logger;

    std::unique_ptr<pb::Message> fetch_request = NewMessage(fetch_->input_type());
    for (const auto& b : bound_) b->CopyTo(fetch_request.get());
    auto fetch = [&]() -> Result<std::unique_ptr<pb::Message>> {
      std::unique_ptr<pb::Message> resource = NewMessage(fetch_->output_type());
      if (auto c = CallMethod(*sdk, *fetch_row_, ctx, *fetch_request, resource.get()); !c)
        return Fail(c.error());
      return resource;
    };
    auto current = fetch();
    if (!current) return Fail(errors::NewExtraCallError(current.error()));
    auto shown = io::MarshalOutput(*EditableCopy(**current), /*emit_unpopulated=*/true, format);
    if (!shown) return Fail(shown.error());

    const std::string kind = format.Kind();
    const std::string prefix = FilePrefix(**current);
    const std::string suffix = "-edit." + kind;
    // --editor is the run's QUORIX_EDITOR, for the editor's own children too.
    const Environment env =
        editor_.empty() ? (*deps)->env : (*deps)->env.With("QUORIX_EDITOR", editor_);
    auto editor = io::editor::ResolveEditor(io::editor::kEditorVariables, env);
    if (!editor) return Fail(editor.error());
    const bool validate_only = [&env] {
      auto assistant = aiassistant::ReadAssistantEnv(env);
      return assistant && assistant->validate_only;
    }();

    std::string path;
    // Failures after the editor ran keep the user's text and say where it is.
    auto note_kept = [&] {
      if (!path.empty() && io::editor::MayExist(path))
        io::PrintWarnCMD(cmd, "A copy of your changes has been stored to " + Quote(path));
    };
    auto kept = [&](Error err) -> Status {
      note_kept();
      return Fail(std::move(err));
    };
    const std::string current_id = StringField(MetadataOf(**current), "id");
    const bool alpha = update_row_->Has(client::kAlphaOperation);
    const bool answers_operation = AnswersOperation(*update_row_);
    client::OperationPtr operation;
    client::AlphaOperationPtr alpha_operation;
    std::unique_ptr<pb::Message> answer;
    std::unique_ptr<pb::Message> edited;
    while (true) {
      if (path.empty()) {
        auto created = io::editor::CreateTempFile(prefix, suffix, *shown, env);
        if (!created) return Fail(created.error());
        path = std::move(*created);
      }
      // A signal that ends the process while the editor runs keeps the file too, and says so
      // as a failed run does.
      std::ostringstream interrupted_note;
      io::PrintWarn(interrupted_note, io::StylingOf(cmd),
                    "A copy of your changes has been stored to " + Quote(path));
      if (Status s = io::editor::Launch(*editor, path, env, interrupted_note.str()); !s)
        return kept(s.error());
      auto text = io::editor::ReadFile(path);
      if (!text) return kept(text.error());

      // Every pass reads the whole text afresh: nothing of an earlier pass carries over.
      edited = NewMessage(fetch_->output_type());
      std::string invalid;
      if (Status s = Decode(kind, *text, edited.get()); !s) {
        invalid = "edited resource is invalid: " + s.error().Message();
      } else if (StringField(MetadataOf(*edited), "id") != current_id) {
        invalid =
            "edited resource is invalid: it is forbidden to change the resource id. Use the "
            "current one: " +
            Quote(current_id);
      }
      if (invalid.empty()) {
        std::unique_ptr<pb::Message> update = UpdateRequest(*edited);
        if (validate_only) {
          if (Status s = Validate(*update); !s) return kept(s.error());
          unlink(path.c_str());
          return Ok();
        }
        if (preflight_ != nullptr) {
          auto go = preflight_->Run(cmd, sdk, ctx, *update,
                                    ::quorix::common::v1::PreflightCheckContext::UPDATE, format);
          if (!go) return kept(go.error());
          if (!*go) {  // a dry run: the user's text stays, and the run succeeds
            note_kept();
            return Ok();
          }
        }
        io::diff::UpdateDiffEnvironment env;
        env.out = &cmd.OutOrStdout();
        env.format = &format;
        env.styling = io::StylingOf(cmd);
        env.confirm = [&cmd](std::string_view question, bool default_yes) -> Result<bool> {
          return interactive::Confirm(cmd, question, default_yes);
        };
        if (Status s = io::diff::ConfirmUpdate(**current, *update, /*default_yes=*/true,
                                               /*emit_unpopulated=*/true, env);
            !s)
          return kept(s.error());
        logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(update.get())}});
        std::optional<Error> refused;
        if (!answers_operation) {
          answer = NewMessage(update_->output_type());
          auto called = CallMethod(*sdk, *update_row_, ctx, *update, answer.get());
          if (called) break;
          refused = called.error();
        } else if (alpha) {
          auto op = CallAlphaOperationMethod(sdk, *update_row_, ctx, *update);
          if (op) {
            alpha_operation = std::move(*op);
            break;
          }
          refused = op.error();
        } else {
          auto op = CallOperationMethod(sdk, *update_row_, ctx, *update);
          if (op) {
            operation = std::move(*op);
            break;
          }
          refused = op.error();
        }
        if (!errors::CanBeRetriedWithNewInput(*refused)) return kept(std::move(*refused));
        invalid = "service error: " + refused->Message();
      }
      io::PrintWarnCMD(cmd, invalid);
      if (!interactive::Confirm(cmd, kFixQuestion, /*default_yes=*/true))
        return kept(errors::NewCancelledByUserError(Error("edit cancelled")));
    }

    if (by_name_) {
      // The final fetch finds the resource under its edited name, in the same parent.
      const pb::FieldDescriptor* name = fetch_->input_type()->FindFieldByName("name");
      if (name != nullptr && name->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING)
        fetch_request->GetReflection()->SetString(fetch_request.get(), name,
                                                  StringField(MetadataOf(*edited), "name"));
    }
    unlink(path.c_str());
    // What the update answered is the result: nothing to wait for or to read again.
    if (!answers_operation) return PrintMessage(cmd, format, *answer);
    if (alpha)
      return FinishAlphaOperationFetching(cmd, globals, package_, ctx, logger, alpha_operation,
                                          async_, fetch);
    return FinishOperationFetching(cmd, globals, ctx, logger, operation, async_, fetch);
  }

 private:
  // One flag of the fetch request and the cell it is bound to.
  struct BoundField {
    explicit BoundField(const pb::FieldDescriptor* f) : field(f) {}
    void CopyTo(pb::Message* request) const {
      const pb::Reflection* r = request->GetReflection();
      switch (field->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_STRING:
          r->SetString(request, field, text);
          break;
        case pb::FieldDescriptor::CPPTYPE_INT64:
          r->SetInt64(request, field, number);
          break;
        case pb::FieldDescriptor::CPPTYPE_BOOL:
          r->SetBool(request, field, flag);
          break;
        default:
          break;
      }
    }
    const pb::FieldDescriptor* field;
    std::string text;
    int64_t number = 0;
    bool flag = false;
  };

  void ResolveMethods() {
    fetch_row_ = FindMethod(package_, service_.service, by_name_ ? "GetByName" : "Get");
    update_row_ = EditableUpdate(package_, service_.service);
    const pb::ServiceDescriptor* service = ServiceDescriptorOf(service_);
    if (service == nullptr) return;
    fetch_ = service->FindMethodByName(by_name_ ? "GetByName" : "Get");
    update_ = service->FindMethodByName("Update");
  }

  // Table, text and JSONPath renderings cannot be read back, so the edit could never be
  // sent: refuse them before anything is fetched or the editor opens.
  static Status RefuseUnreadableFormat(const io::OutputFormat& format) {
    if (Status s = io::RefuseTerraformFormat(format); !s) return s;
    const std::string& kind = format.Kind();
    if (kind == io::kFormatYAML || kind == io::kFormatJSON) return Ok();
    return Fail(errors::NewBadInputError(
        Error(kind + " format is not supported for this command: the edited resource is read "
                     "back as yaml or json")));
  }

  // The edited metadata and spec in the service's update request; the status is dropped.
  std::unique_ptr<pb::Message> UpdateRequest(const pb::Message& edited) const {
    std::unique_ptr<pb::Message> update = NewMessage(update_->input_type());
    const pb::Reflection* er = edited.GetReflection();
    for (const char* name : {"metadata", "spec"}) {
      const pb::FieldDescriptor* from = edited.GetDescriptor()->FindFieldByName(name);
      const pb::FieldDescriptor* to = update->GetDescriptor()->FindFieldByName(name);
      if (from == nullptr || to == nullptr || from->is_repeated() || to->is_repeated() ||
          from->message_type() == nullptr || from->message_type() != to->message_type() ||
          !er->HasField(edited, from))
        continue;
      update->GetReflection()
          ->MutableMessage(update.get(), to)
          ->CopyFrom(er->GetMessage(edited, from));
    }
    return update;
  }

  static Status Validate(const pb::Message& request) {
    vosdk::validate::Validator validator;
    Status s = validator.Validate(request);
    if (s) return Ok();
    if (s.error().Is<vosdk::validate::CompilationError>())
      return Fail(
          errors::NewInternalError(Error::Wrap("create protovalidate validator", s.error())));
    return Fail(errors::NewBadInputError(Error::Wrap("validation failed", s.error())));
  }

  const PackageRecipe& package_;
  const ServiceRecipe& service_;
  const bool by_name_;
  const client::Method* fetch_row_ = nullptr;
  const client::Method* update_row_ = nullptr;
  const pb::MethodDescriptor* fetch_ = nullptr;
  const pb::MethodDescriptor* update_ = nullptr;
  std::string editor_;
  bool async_ = false;
  flags::FlagSet fetch_flags_;
  std::vector<std::unique_ptr<BoundField>> bound_;
  /// Its flags are bound into it, so it never moves.
  std::unique_ptr<PreflightStep> preflight_;
};

std::unique_ptr<Command> NewEditCommand(const PackageRecipe& package, const ServiceRecipe& service,
                                        bool by_name) {
  auto cmd = std::make_unique<Command>(Text::Borrowed(by_name ? "edit-by-name" : "edit [id]"));
  cmd->SetShort(Text::Borrowed(by_name ? kEditByNameShort : kEditShort));
  cmd->SetArgsValidator(by_name ? PositionalArgs(NoArgs) : MaximumNArgs(1));
  auto state = std::make_shared<EditCommand>(package, service, by_name);
  cmd->AddFlagsBuilder([state](Command& c) { state->BuildFlags(c); });
  cmd->SetRun([state](CommandRun& c, Args args) { return state->Run(c, args); });
  return cmd;
}

}  // namespace

std::vector<std::unique_ptr<Command>> NewEditCommands(const PackageRecipe& package,
                                                      const ServiceRecipe& service) {
  std::vector<std::unique_ptr<Command>> out;
  if (EditableUpdate(package, service.service) == nullptr) return out;
  if (FindMethod(package, service.service, "Get") == nullptr) return out;
  out.push_back(NewEditCommand(package, service, /*by_name=*/false));
  if (FindMethod(package, service.service, "GetByName") != nullptr)
    out.push_back(NewEditCommand(package, service, /*by_name=*/true));
  return out;
}

}  // namespace quorix::cli::engine
