// The SDK: one object per run through which every API call goes.
//
// New builds it from options and the configuration reader: endpoint, credentials, parent
// and tenant ID; the interceptor chain of every connection; the resolver chain; the pool.
// New makes no call to the platform: connections open on the first call, and tokens are
// fetched when a call first needs one.
//
// One call, from a typed client to the wire:
//   address = sdk->Resolve(ctx, "quorix.compute.v1.DiskService")   // "compute.<domain>:443"
//   conn = sdk->Dial(ctx, address)                                  // pooled per address
//   conn->Invoke(ctx, "/quorix.compute.v1.DiskService/Get", req, &resp)
// and the chain, outermost first: idempotency key, the caller's interceptors,
// authentication time-out, authentication, request time-out, retry, logging, service-error
// decoding, the transport.
//
//   auto sdk = vosdk::New(ctx, {vosdk::WithConfigReader(reader), vosdk::WithTimeout(30s)});
//   if (!sdk) return quorix::Fail(sdk.error());
//   ... (*sdk)->Close();
#ifndef QUORIX_VOSDK_SDK_H_
#define QUORIX_VOSDK_SDK_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/options.h"

namespace vosdk {

/// See the file comment. Shared by every call of a run; safe for concurrent use, except
/// Init, which the owner runs before sharing the object.
class SDK : public iface::SDKWithParentID, public std::enable_shared_from_this<SDK> {
 public:
  ~SDK() override;

  /// Runs the init hooks in order under a cancellable child of `ctx`; stops at the first
  /// failure (the hooks stay, so a later Init runs them all again). After a run without
  /// failure the hooks are dropped and a later Init does nothing.
  quorix::Status Init(const conn::CallContext& ctx);

  /// Closes the pool and ends the SDK's context; the second and later calls do nothing.
  quorix::Status Close() override;

  /// The SDK's own context: the values of the context New got, without its deadline or
  /// cancellation; it ends when the SDK is closed.
  const conn::CallContext& Context() const { return ctx_; }

  quorix::log::Logger GetLogger() const override { return logger_; }
  std::string ParentID() const override { return parent_id_; }
  std::string TenantID() const override { return tenant_id_; }

  /// The current token of the SDK's token source; "tokener not initialized" when the SDK
  /// authenticates without one (no credentials, an authenticator, propagation).
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) const;

  /// The address of service `id`.
  quorix::Result<conn::Address> Resolve(const conn::CallContext& ctx,
                                        const conn::ServiceID& id) override;
  /// The pooled connection of `address`; "dialer is closed" after Close.
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext& ctx,
                                                         const conn::Address& address) override;

 private:
  friend quorix::Result<std::shared_ptr<SDK>> New(const conn::CallContext& ctx,
                                                  const std::vector<Option>& options);
  SDK() = default;

  conn::CallContext ctx_;
  conn::CancelScope cancel_;
  std::shared_ptr<const conn::Resolver> resolver_;
  std::shared_ptr<conn::Dialer> dialer_;
  std::shared_ptr<auth::BearerTokener> tokener_;
  std::vector<InitHook> inits_;
  std::vector<std::function<quorix::Status()>> closes_;
  std::atomic<bool> closed_{false};
  std::string parent_id_;
  std::string tenant_id_;
  quorix::log::Logger logger_;
};

/// Builds an SDK from `options`; see options.h. Every failure is returned and no SDK made.
quorix::Result<std::shared_ptr<SDK>> New(const conn::CallContext& ctx,
                                         const std::vector<Option>& options = {});

/// `domain` with ":443" appended when it holds no ":" (a bracketed IPv6 literal holds
/// colons and is kept as it is).
std::string EnsurePort(std::string_view domain);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_SDK_H_
