#include "vosdk/auth/interceptor.h"

#include <fmt/format.h>

#include "base/text.h"
#include "vosdk/conn/header_reader.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::auth {
namespace {

using quorix::Result;
using quorix::Status;

class AuthLayer : public conn::UnaryInterceptor {
 public:
  AuthLayer(quorix::log::Logger logger, AuthenticatorMap auths, bool require_selector)
      : logger_(std::move(logger)), auths_(std::move(auths)), require_selector_(require_selector) {
    if (!require_selector_ && auths_.size() == 1) unnamed_ = auths_.begin()->second.get();
  }

  // The successful call only: the failures and the second attempt are in functions of their
  // own, so that the code a call runs through stays short.
  Status Intercept(const conn::CallContext& ctx, const conn::UnaryCall& call,
                   const conn::CallOptions& options, const conn::UnaryNext& next) const override {
    const conn::HeaderReader reader(call, options);
    const Result<Authenticator*> auth =
        options.empty() && unnamed_
            ? unnamed_
            : SelectAuth(logger_, auths_, require_selector_, call.method, options);
    if (!auth) [[unlikely]] {
      return Failed(auth.error(), reader);
    }
    const conn::CallOptions& with_header = reader.options();
    if (!*auth) return next(ctx, call, with_header);

    Result<conn::CallContext> authed = (*auth)->Auth(ctx);
    if (!authed) [[unlikely]] {
      return Failed(quorix::Error::Wrap("get auth data on the client", authed.error()), reader);
    }
    Status first = next(*authed, call, with_header);
    if (first) [[likely]] {
      return first;
    }
    return AfterFailure(**auth, ctx, *authed, call, next, reader, std::move(first));
  }

 private:
  [[gnu::cold, gnu::noinline]] static Status Failed(const quorix::Error& err,
                                                    const conn::HeaderReader& reader) {
    return quorix::Fail(NewError(err, reader.header()));
  }

  // After the first attempt failed: once more with fresh credentials when the platform
  // refused these and the authenticator has others ready.
  [[gnu::noinline]] Status AfterFailure(Authenticator& auth, const conn::CallContext& ctx,
                                        const conn::CallContext& authed,
                                        const conn::UnaryCall& call, const conn::UnaryNext& next,
                                        const conn::HeaderReader& reader, Status first) const {
    if (conn::CodeOf(&first.error()) != grpc::StatusCode::UNAUTHENTICATED) return first;
    Status handled = auth.HandleError(authed, first.error());
    if (!handled) {
      if (SameError(handled.error(), first.error())) return first;
      return Failed(quorix::Error::Wrap("handle error", handled.error()), reader);
    }
    Result<conn::CallContext> again = auth.Auth(ctx);
    if (!again) {
      return Failed(
          quorix::Error::Wrap("get auth data on the client (second attempt)", again.error()),
          reader);
    }
    logger_.Info("retry grpc call with new credentials",
                 {{"previous_error", first.error()}, {"method", call.method}});
    return next(*again, call, reader.options());
  }

  quorix::log::Logger logger_;
  AuthenticatorMap auths_;
  bool require_selector_;
  // The authenticator of a call without options when that needs no choosing (the only one,
  // unless calls must name theirs); null otherwise.
  Authenticator* unnamed_ = nullptr;
};

// The failure of a selector no authenticator has; apart, since calls seldom meet it.
[[gnu::cold]] quorix::Error UnknownAuthenticator(const AuthenticatorMap& auths,
                                                 std::string_view name) {
  std::string known;
  for (const auto& [known_name, unused] : auths) {
    if (!known.empty()) known += ", ";
    known += known_name;
  }
  return quorix::Error(
      fmt::format("unknown authenticator {}, known names are [{}]", quorix::Quote(name), known));
}

}  // namespace

std::shared_ptr<const conn::CallOption> WithSelector(std::string name) {
  return std::make_shared<const Selector>(std::move(name));
}

std::shared_ptr<const conn::CallOption> WithoutAuth() { return std::make_shared<const Disable>(); }

quorix::Error NewError(const quorix::Error& err, const conn::Metadata& header) {
  return quorix::Error::Of(auth::Error{}, serviceerror::FromRPCError(err, header));
}

Result<Authenticator*> SelectAuth(const quorix::log::Logger& logger, const AuthenticatorMap& auths,
                                  bool require_selector, std::string_view method,
                                  const conn::CallOptions& options) {
  const Selector* selected = nullptr;
  for (const auto& opt : options) {
    if (dynamic_cast<const Disable*>(opt.get())) {
      logger.Debug("authenticator disabled", {{"method", method}});
      return nullptr;
    }
  }
  for (const auto& opt : options) {
    const auto* s = dynamic_cast<const Selector*>(opt.get());
    if (!s) continue;
    if (!auths.contains(s->Name())) return quorix::Fail(UnknownAuthenticator(auths, s->Name()));
    if (selected) {
      return quorix::Fail(
          fmt::format("ambiguous selectors {} and {}", selected->Name(), s->Name()));
    }
    selected = s;
  }
  if (selected) {
    logger.Debug("authenticator selected", {{"method", method}, {"name", selected->Name()}});
    return auths.find(selected->Name())->second.get();
  }
  if (!require_selector && auths.size() == 1) [[likely]] {
    return auths.begin()->second.get();
  }
  return quorix::Fail("missing auth selector call option");
}

std::shared_ptr<const conn::UnaryInterceptor> UnaryClientInterceptor(quorix::log::Logger logger,
                                                                     AuthenticatorMap auths,
                                                                     bool require_selector) {
  return std::make_shared<const AuthLayer>(std::move(logger), std::move(auths), require_selector);
}

}  // namespace vosdk::auth
