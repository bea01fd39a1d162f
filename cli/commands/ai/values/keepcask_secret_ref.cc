#include "cli/commands/ai/values/keepcask_secret_ref.h"

#include <fmt/format.h>

#include "base/text.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/keepcask/v1/services.h"

namespace quorix::cli::ai {

namespace keepcask = ::quorix::keepcask::v1;
using vosdk::conn::CallContext;

bool IsKeepCaskSecretIdSelector(std::string_view selector) {
  // The version prefix begins with "kcsec" too but not with "kcsec-", so both are tested.
  return selector.starts_with(kKeepCaskSecretPrefix) ||
         selector.starts_with(kKeepCaskSecretVersionPrefix);
}

Result<KeepCaskSecretRef> ParseKeepCaskSecretRef(std::string_view text) {
  if (text.starts_with(kKeepCaskSecretVersionPrefix)) {
    return KeepCaskSecretRef{.secret_id = "", .version_id = std::string(text)};
  }
  if (text.starts_with(kKeepCaskSecretPrefix)) {
    return KeepCaskSecretRef{.secret_id = std::string(text), .version_id = ""};
  }
  return Fail("expected kcsec-<id> or kcsecver-<id>");
}

Result<KeepCaskSecretRef> ParseKeepCaskSecretSelector(std::string_view text) {
  const size_t at = text.find('@');
  if (at == std::string_view::npos) return ParseKeepCaskSecretRef(text);
  const std::string_view secret = text.substr(0, at);
  const std::string_view version = text.substr(at + 1);
  if (secret.empty() || version.empty()) return Fail("expected kcsec-<id>@kcsecver-<id>");
  Result<KeepCaskSecretRef> first = ParseKeepCaskSecretRef(secret);
  if (!first) return first;
  if (first->secret_id.empty()) return Fail("expected secret id before @");
  Result<KeepCaskSecretRef> second = ParseKeepCaskSecretRef(version);
  if (!second) return second;
  if (second->version_id.empty()) return Fail("expected version id after @");
  return KeepCaskSecretRef{.secret_id = std::move(first->secret_id),
                           .version_id = std::move(second->version_id)};
}

Status ResolveKeepCaskSecretRef(const CallContext& ctx,
                                const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                KeepCaskSecretRef& ref) {
  if (!ref.secret_id.empty() && !ref.version_id.empty()) return Ok();
  if (!ref.version_id.empty()) {
    keepcask::GetSecretVersionRequest request;
    request.set_id(ref.version_id);
    auto version =
        vosdk::services::keepcask::v1::NewSecretVersionService(sdk)->Get(ctx, request, {});
    if (!version) return Fail(errors::NewExtraCallError(std::move(version).error()));
    ref.version_id = version->metadata().id();
    ref.secret_id = version->metadata().parent_id();
  }
  if (!ref.secret_id.empty() && ref.version_id.empty()) {
    keepcask::GetSecretRequest request;
    request.set_id(ref.secret_id);
    auto secret = vosdk::services::keepcask::v1::NewSecretService(sdk)->Get(ctx, request, {});
    if (!secret) return Fail(errors::NewExtraCallError(std::move(secret).error()));
    Result<KeepCaskSecretRef> primary = KeepCaskSecretRefFromSecret(*secret, ref.secret_id);
    if (!primary) return Fail(std::move(primary).error());
    ref = std::move(*primary);
  }
  if (ref.secret_id.empty() || ref.version_id.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error("keepcask secret reference must include both secret_id and version_id")));
  }
  return Ok();
}

Result<KeepCaskSecretRef> ResolveKeepCaskSecretRefByName(
    const CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view parent_id, std::string_view name) {
  keepcask::GetSecretByNameRequest request;
  request.set_parent_id(std::string(parent_id));
  request.set_name(std::string(name));
  auto secret = vosdk::services::keepcask::v1::NewSecretService(sdk)->GetByName(ctx, request, {});
  if (!secret) return Fail(errors::NewExtraCallError(std::move(secret).error()));
  return KeepCaskSecretRefFromSecret(*secret, name);
}

Result<KeepCaskSecretRef> ResolveKeepCaskSecretSelectorOrName(
    const CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view parent_id, std::string_view selector) {
  if (!IsKeepCaskSecretIdSelector(selector)) {
    return ResolveKeepCaskSecretRefByName(ctx, sdk, parent_id, selector);
  }
  Result<KeepCaskSecretRef> ref = ParseKeepCaskSecretSelector(selector);
  if (!ref) {
    Error cause = std::move(ref).error();
    return Fail(errors::NewInvalidArgumentError(Error::WithCause(
        fmt::format("invalid KeepCask secret reference {}: {}", Quote(selector), cause.Message()),
        cause)));
  }
  if (Status s = ResolveKeepCaskSecretRef(ctx, sdk, *ref); !s) return Fail(std::move(s).error());
  return ref;
}

Result<KeepCaskSecretRef> KeepCaskSecretRefFromSecret(const keepcask::Secret& secret,
                                                      std::string_view label) {
  if (!secret.spec().has_primary_version_id() || secret.spec().primary_version_id().empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error(fmt::format("keepcask secret {} does not have a primary version", Quote(label)))));
  }
  return KeepCaskSecretRef{.secret_id = secret.metadata().id(),
                           .version_id = secret.spec().primary_version_id()};
}

}  // namespace quorix::cli::ai
