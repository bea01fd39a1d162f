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
      : logger_(std::move(logger)), auths_(std::move(auths)), require_selector_(require_selector) {}

  Status Intercept(const conn::CallContext& ctx, const conn::UnaryCall& call,
                   const conn::CallOptions& options, const conn::UnaryNext& next) const override {
    const conn::HeaderReader reader(call, options);
    Result<std::shared_ptr<Authenticator>> auth =
        SelectAuth(logger_, auths_, require_selector_, call.method, options);
    if (!auth) return quorix::Fail(NewError(auth.error(), reader.header()));
    const conn::CallOptions& with_header = reader.options();
    if (!*auth) return next(ctx, call, with_header);

    Result<conn::CallContext> authed = (*auth)->Auth(ctx);
    if (!authed) {
      return quorix::Fail(NewError(
          quorix::Error::Wrap("get auth data on the client", authed.error()), reader.header()));
    }
    Status first = next(*authed, call, with_header);
    if (first || conn::CodeOf(&first.error()) != grpc::StatusCode::UNAUTHENTICATED) return first;

    Status handled = (*auth)->HandleError(*authed, first.error());
    if (!handled) {
      if (SameError(handled.error(), first.error())) return first;
      return quorix::Fail(
          NewError(quorix::Error::Wrap("handle error", handled.error()), reader.header()));
    }
    Result<conn::CallContext> again = (*auth)->Auth(ctx);
    if (!again) {
      return quorix::Fail(NewError(
          quorix::Error::Wrap("get auth data on the client (second attempt)", again.error()),
          reader.header()));
    }
    logger_.Info("retry grpc call with new credentials",
                 {{"previous_error", first.error()}, {"method", call.method}});
    return next(*again, call, with_header);
  }

 private:
  quorix::log::Logger logger_;
  AuthenticatorMap auths_;
  bool require_selector_;
};

}  // namespace

std::shared_ptr<const conn::CallOption> WithSelector(std::string name) {
  return std::make_shared<const Selector>(std::move(name));
}

std::shared_ptr<const conn::CallOption> WithoutAuth() { return std::make_shared<const Disable>(); }

quorix::Error NewError(const quorix::Error& err, const conn::Metadata& header) {
  return quorix::Error::Of(auth::Error{}, serviceerror::FromRPCError(err, header));
}

Result<std::shared_ptr<Authenticator>> SelectAuth(const quorix::log::Logger& logger,
                                                  const AuthenticatorMap& auths,
                                                  bool require_selector, std::string_view method,
                                                  const conn::CallOptions& options) {
  const Selector* selected = nullptr;
  for (const auto& opt : options) {
    if (dynamic_cast<const Disable*>(opt.get())) {
      logger.Debug("authenticator disabled", {{"method", method}});
      return std::shared_ptr<Authenticator>();
    }
  }
  for (const auto& opt : options) {
    const auto* s = dynamic_cast<const Selector*>(opt.get());
    if (!s) continue;
    if (!auths.contains(s->Name())) {
      std::string known;
      for (const auto& [name, unused] : auths) {
        if (!known.empty()) known += ", ";
        known += name;
      }
      return quorix::Fail(fmt::format("unknown authenticator {}, known names are [{}]",
                                      quorix::Quote(s->Name()), known));
    }
    if (selected) {
      return quorix::Fail(
          fmt::format("ambiguous selectors {} and {}", selected->Name(), s->Name()));
    }
    selected = s;
  }
  if (selected) {
    logger.Debug("authenticator selected", {{"method", method}, {"name", selected->Name()}});
    return auths.at(selected->Name());
  }
  if (!require_selector && auths.size() == 1) return auths.begin()->second;
  return quorix::Fail("missing auth selector call option");
}

std::shared_ptr<const conn::UnaryInterceptor> UnaryClientInterceptor(quorix::log::Logger logger,
                                                                     AuthenticatorMap auths,
                                                                     bool require_selector) {
  return std::make_shared<const AuthLayer>(std::move(logger), std::move(auths), require_selector);
}

}  // namespace vosdk::auth
