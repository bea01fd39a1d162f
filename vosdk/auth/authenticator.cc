#include "vosdk/auth/authenticator.h"

#include <string>

namespace vosdk::auth {
namespace {

inline constexpr conn::ContextKey<BearerToken> kTokenKey;

// "Bearer <token>", sized once, in the string the caller keeps.
std::string BearerHeader(std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  std::string header;
  header.reserve(kScheme.size() + token.size());
  header.append(kScheme).append(token);
  return header;
}

}  // namespace

quorix::Result<conn::CallContext> AuthenticatorFromBearerTokener::Auth(
    const conn::CallContext& ctx) {
  quorix::Result<BearerToken> token = tokener_->BearerToken(ctx);
  if (!token) [[unlikely]] {
    return quorix::Fail(std::move(token.error()));
  }
  return ctx.WithOutgoingValue(kAuthorizationHeader, BearerHeader(token->token))
      .WithValue(kTokenKey, std::move(*token));
}

quorix::Status AuthenticatorFromBearerTokener::HandleError(const conn::CallContext& ctx,
                                                           const quorix::Error& err) {
  const BearerToken* token = ctx.Value(kTokenKey);
  if (!token) return quorix::Fail(err);
  return tokener_->HandleError(ctx, *token, err);
}

quorix::Result<conn::CallContext> PropagateAuthorizationHeader::Auth(const conn::CallContext& ctx) {
  std::vector<std::string_view> incoming = ctx.Incoming().Get(kAuthorizationHeader);
  if (incoming.empty()) return ctx;
  conn::Metadata md = ctx.Outgoing();
  md.Remove(kAuthorizationHeader);
  for (std::string_view v : incoming) md.Append(kAuthorizationHeader, v);
  return ctx.WithOutgoing(std::move(md));
}

quorix::Status PropagateAuthorizationHeader::HandleError(const conn::CallContext&,
                                                         const quorix::Error& err) {
  return quorix::Fail(err);
}

const BearerToken* TokenFromContext(const conn::CallContext& ctx) { return ctx.Value(kTokenKey); }

}  // namespace vosdk::auth
