#include "cli/engine/preflight_step.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/core/command_run.h"
#include "cli/engine/method_calls.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace pbc = ::quorix::common::v1;

namespace {

const pb::FieldDescriptor* MessageField(const pb::Descriptor& type, const char* name) {
  const pb::FieldDescriptor* f = type.FindFieldByName(name);
  if (f == nullptr || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE)
    return nullptr;
  return f;
}

// The response read by reflection; the diagnostics are copies of its entries.
class Reflected final : public interactive::PreflightResult {
 public:
  explicit Reflected(std::unique_ptr<pb::Message> m) : m_(std::move(m)) {
    const pb::Descriptor& type = *m_->GetDescriptor();
    const pb::Reflection& r = *m_->GetReflection();
    const pb::FieldDescriptor* diagnostics = type.FindFieldByName("diagnostics");
    if (diagnostics != nullptr && diagnostics->is_repeated() &&
        diagnostics->message_type() == pbc::PreflightCheckDiagnostic::descriptor()) {
      for (int i = 0; i < r.FieldSize(*m_, diagnostics); ++i)
        diagnostics_.emplace_back().CopyFrom(r.GetRepeatedMessage(*m_, diagnostics, i));
    }
    const pb::FieldDescriptor* recreate = type.FindFieldByName("paths_require_recreate");
    if (recreate != nullptr && !recreate->is_repeated() &&
        recreate->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING)
      recreate_ = r.GetString(*m_, recreate);
    const pb::FieldDescriptor* approval = type.FindFieldByName("requires_user_approval");
    if (approval != nullptr && !approval->is_repeated() &&
        approval->cpp_type() == pb::FieldDescriptor::CPPTYPE_BOOL)
      approval_ = r.GetBool(*m_, approval);
  }
  std::vector<const pbc::PreflightCheckDiagnostic*> GetDiagnostics() const override {
    std::vector<const pbc::PreflightCheckDiagnostic*> out;
    for (const auto& d : diagnostics_) out.push_back(&d);
    return out;
  }
  std::string GetPathsRequireRecreate() const override { return recreate_; }
  bool GetRequiresUserApproval() const override { return approval_; }
  const pb::Message* ProtoReflect() const override { return m_.get(); }

 private:
  std::unique_ptr<pb::Message> m_;
  std::vector<pbc::PreflightCheckDiagnostic> diagnostics_;
  std::string recreate_;
  bool approval_ = false;
};

}  // namespace

std::shared_ptr<const interactive::PreflightResult> ReflectedPreflightResult(
    std::unique_ptr<pb::Message> response) {
  if (response == nullptr) return nullptr;
  return std::make_shared<Reflected>(std::move(response));
}

PreflightStep::PreflightStep(const PackageRecipe& package, const ServiceRecipe& service)
    : service_(service) {
  if (!service.preflight_method.empty())
    method_ = FindMethod(package, service.service, service.preflight_method);
}

void PreflightStep::AddFlags(Command& cmd) {
  if (Active()) options_.AddFlags(cmd);
}

Result<bool> PreflightStep::Run(const CommandRun& cmd,
                                const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                                const vosdk::conn::CallContext& ctx, const pb::Message& request,
                                pbc::PreflightCheckContext::Action action,
                                const io::OutputFormat& format) const {
  if (!Active()) return true;
  const pb::ServiceDescriptor* service = ServiceDescriptorOf(service_);
  const pb::MethodDescriptor* method =
      service == nullptr ? nullptr
                         : service->FindMethodByName(std::string(service_.preflight_method));
  if (method == nullptr) {
    return Fail(errors::NewInternalError(
        Error("method " + std::string(method_->path) + " is not in the schema")));
  }
  // An update's check must go out with the update's own metadata: the profile's IDs would
  // fill a parent the update never sends.
  std::shared_ptr<vosdk::iface::SDKWithParentID> check_sdk = sdk;
  if (action == pbc::PreflightCheckContext::UPDATE)
    check_sdk = std::make_shared<interactive::PreflightUpdateSDK>(sdk);

  auto check = [&](const vosdk::conn::CallContext& call_ctx,
                   const pbc::PreflightCheckContext& check_context)
      -> Result<std::shared_ptr<const interactive::PreflightResult>> {
    std::unique_ptr<pb::Message> check_request = NewMessage(method->input_type());
    const pb::Descriptor& type = *check_request->GetDescriptor();
    const pb::Reflection& r = *check_request->GetReflection();
    if (const pb::FieldDescriptor* f = MessageField(type, "context");
        f != nullptr && f->message_type() == pbc::PreflightCheckContext::descriptor())
      r.MutableMessage(check_request.get(), f)->CopyFrom(check_context);
    for (const char* name : {"metadata", "spec"}) {
      const pb::FieldDescriptor* to = MessageField(type, name);
      const pb::FieldDescriptor* from = MessageField(*request.GetDescriptor(), name);
      if (to == nullptr || from == nullptr || to->message_type() != from->message_type() ||
          !request.GetReflection()->HasField(request, from))
        continue;
      r.MutableMessage(check_request.get(), to)
          ->CopyFrom(request.GetReflection()->GetMessage(request, from));
    }
    std::unique_ptr<pb::Message> response = NewMessage(method->output_type());
    if (auto c = CallMethod(*check_sdk, *method_, call_ctx, *check_request, response.get()); !c)
      return Fail(c.error());
    return ReflectedPreflightResult(std::move(response));
  };
  return options_.Run(ctx, cmd, request, action, check, format);
}

}  // namespace quorix::cli::engine
