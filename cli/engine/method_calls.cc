#include "cli/engine/method_calls.h"

#include <string>

#include "base/text.h"
#include "cli/app/deps/call_schema.h"
#include "cli/core/command_run.h"
#include "cli/engine/naming.h"
#include "cli/engine/wait_bounds.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/wait.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "proto/descriptors.h"
#include "vosdk/operations/operation.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/services/client/autofill.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace client = vosdk::services::client;

std::unique_ptr<pb::Message> NewMessage(const pb::Descriptor* type) {
  return std::unique_ptr<pb::Message>(
      pb::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

Status PrintMessage(const CommandRun& cmd, const io::OutputFormat& format,
                    const pb::Message& message) {
  auto text = io::MarshalOutput(message, /*emit_unpopulated=*/false, format);
  if (!text) {
    // A secret is shown on standard output only: the error report must not quote it. The
    // same format applied to the sanitised copy fails the same way without it.
    if (vosdk::proto::HasSanitizer(*message.GetDescriptor())) {
      auto hidden = io::MarshalOutput(*vosdk::proto::SanitizedCopy(message), false, format);
      if (!hidden) return Fail(hidden.error());
      return Fail(errors::NewInternalError(Error("the response could not be printed")));
    }
    return Fail(text.error());
  }
  io::Println(cmd, *text);
  return Ok();
}

Status PrintList(const CommandRun& cmd, io::ListOutput& output, const pb::Descriptor& type) {
  if (Status s = output.Finish(); !s) {
    // As PrintMessage: the failure of the sanitised response, which quotes no secret.
    if (vosdk::proto::HasSanitizer(type)) {
      if (Status hidden = output.SanitizedStatus(); !hidden) return Fail(hidden.error());
      return Fail(errors::NewInternalError(Error("the response could not be printed")));
    }
    return Fail(s.error());
  }
  PrintListText(cmd, output);
  return Ok();
}

void PrintListText(const CommandRun& cmd, const io::ListOutput& output) {
  // As Println: a failed state left by an earlier write would swallow this one unseen, and
  // a failed write is not reported.
  std::ostream& out = cmd.OutOrStdout();
  out.clear();
  output.WriteTo(out);
  out << '\n';
  out.flush();
  out.clear();
}

namespace {

bool FillsParent(const client::Method& m) {
  return m.Has(client::kParentFill) || m.Has(client::kMetadataParentFill);
}

}  // namespace

Result<std::shared_ptr<vosdk::conn::Connection>> CallMethod(vosdk::iface::SDKWithParentID& sdk,
                                                            const client::Method& method,
                                                            const vosdk::conn::CallContext& ctx,
                                                            pb::Message& request,
                                                            pb::Message* response) {
  return client::Invoke(sdk, method, ctx, request, FillsParent(method) ? &request : nullptr,
                        response, {});
}

void FillParentOfCall(const vosdk::iface::SDKWithParentID& sdk, const client::Method& method,
                      pb::Message& request) {
  if (FillsParent(method)) client::ApplyAutofill(sdk, method, &request);
}

Result<client::OperationPtr> CallOperationMethod(
    const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk, const client::Method& method,
    const vosdk::conn::CallContext& ctx, pb::Message& request) {
  if (FillsParent(method)) return client::CallOperation(sdk, method, ctx, request, {});
  return client::CallOperation(sdk, method, ctx, static_cast<const pb::Message&>(request), {});
}

void RegisterCallSchema(const ServiceRecipe& service) {
  const std::string_view services[] = {service.service};
  cli::RegisterCallSchema(services);
}

const pb::ServiceDescriptor* ServiceDescriptorOf(const ServiceRecipe& service) {
  RegisterCallSchema(service);
  const pb::Descriptor* anchor = service.anchor ? service.anchor() : nullptr;
  if (anchor == nullptr) return nullptr;
  if (const pb::ServiceDescriptor* own =
          anchor->file()->FindServiceByName(std::string(ShortName(service.service))))
    return own;
  // A service file that declares no message of its own (its requests are imported) is
  // anchored by a message of a file it imports, and nothing of its own asks for its
  // descriptors: it is found by name, its file registered first.
  return quorix::proto::FindServiceByName(service.service);
}

bool IsApiMethod(const client::Method& m, std::string_view service) {
  if (m.service != service) return false;
  std::string_view path = m.path;
  return path.size() == service.size() + m.name.size() + 2 && path[0] == '/' &&
         path.substr(1, service.size()) == service && path[service.size() + 1] == '/' &&
         path.substr(service.size() + 2) == m.name;
}

const client::Method* FindMethod(const PackageRecipe& package, std::string_view service,
                                 std::string_view name) {
  for (const client::Method& m : package.methods()) {
    if (m.name == name && IsApiMethod(m, service)) return &m;
  }
  return nullptr;
}

namespace {

// The row and descriptor of the service's Get by a string `id`; null when it has none.
struct ResourceGet {
  const client::Method* row = nullptr;
  const pb::MethodDescriptor* descriptor = nullptr;
  const pb::FieldDescriptor* id = nullptr;
};

ResourceGet FindResourceGet(const PackageRecipe& package, const pb::ServiceDescriptor& service) {
  ResourceGet get{.row = FindMethod(package, service.full_name(), "Get"),
                  .descriptor = service.FindMethodByName("Get"),
                  .id = nullptr};
  if (get.row == nullptr || get.descriptor == nullptr) return {};
  get.id = get.descriptor->input_type()->FindFieldByName("id");
  if (get.id == nullptr || get.id->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING ||
      get.id->is_repeated())
    return {};
  return get;
}

}  // namespace

bool HasResourceGet(const PackageRecipe& package, const pb::ServiceDescriptor& service) {
  return FindResourceGet(package, service).row != nullptr;
}

std::string_view AsyncUsage(bool prints_resource) {
  return prints_resource ? "If set, returns operation id. Otherwise, waits for the operation to "
                           "complete and returns its resource"
                         : "If set, returns operation id. Otherwise, waits for the operation to "
                           "complete";
}

Result<std::unique_ptr<pb::Message>> FetchResource(vosdk::iface::SDKWithParentID& sdk,
                                                   const PackageRecipe& package,
                                                   const pb::ServiceDescriptor& service,
                                                   const vosdk::conn::CallContext& ctx,
                                                   std::string_view id) {
  const ResourceGet get = FindResourceGet(package, service);
  if (get.row == nullptr) {
    return Fail(errors::NewInternalError(
        Error("service " + std::string(service.full_name()) + " has no Get by id")));
  }
  std::unique_ptr<pb::Message> request = NewMessage(get.descriptor->input_type());
  request->GetReflection()->SetString(request.get(), get.id, std::string(id));
  if (package.profile->fetch_scheduled == ScheduledForDeletion::kShown) {
    const pb::FieldDescriptor* show =
        get.descriptor->input_type()->FindFieldByName("show_scheduled_for_deletion");
    if (show != nullptr && show->cpp_type() == pb::FieldDescriptor::CPPTYPE_BOOL &&
        !show->is_repeated())
      request->GetReflection()->SetBool(request.get(), show, true);
  }
  std::unique_ptr<pb::Message> resource = NewMessage(get.descriptor->output_type());
  if (auto c = CallMethod(sdk, *get.row, ctx, *request, resource.get()); !c) return Fail(c.error());
  return resource;
}

Status FinishOperation(const CommandRun& cmd, const GlobalOptions& globals,
                       vosdk::iface::SDKWithParentID& sdk, const PackageRecipe& package,
                       const pb::ServiceDescriptor& service, const vosdk::conn::CallContext& ctx,
                       const log::Logger& logger, const client::OperationPtr& operation,
                       OperationEnd end) {
  ResourceFetch fetch;
  if (end.fetch_resource) {
    fetch = [&]() { return FetchResource(sdk, package, service, ctx, operation->ResourceID()); };
  }
  return FinishOperationFetching(cmd, globals, ctx, logger, operation, end.async, fetch);
}

Status FinishOperationFetching(const CommandRun& cmd, const GlobalOptions& globals,
                               const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                               const client::OperationPtr& operation, bool async,
                               const ResourceFetch& fetch) {
  return EndOperation(
      cmd, globals, logger, operation, async, fetch,
      [&]() { return operationwait::Wait(ctx, operation, WaitOptionsOf(cmd, globals)); },
      [&]() { return vosdk::operations::NewError(operation); });
}

}  // namespace quorix::cli::engine
