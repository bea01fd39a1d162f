// Fixed tokens: a token given in the environment.
//
//   std::shared_ptr<InstrumentedBearerTokener> t =
//       NewStaticTokener("v1.abc.def", options, "QUORIX_IAM_TOKEN");
//   // every BearerToken gives "v1.abc.def" without expiry; a refusal cannot be mended
//
// A token no request header can carry is refused by every BearerToken, before any call,
// in the words of the one check of tokens (token.h, CheckToken) with where it came from:
// "QUORIX_IAM_TOKEN: the value holds a byte other than printable ASCII". It is checked
// once, when the source is made, as it never changes.
#ifndef QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_
#define QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/instrumented_tokener.h"

namespace vosdk::auth {

/// What a refusal names where no source is told.
inline constexpr std::string_view kStaticTokenSource = "static token";

/// A token source that always gives the same token, without expiry.
class StaticBearerToken : public BearerTokener,
                          public TypedTokener,
                          public Stringer,
                          public quorix::log::LogValuer {
 public:
  /// `source` names where the token came from in a refusal.
  explicit StaticBearerToken(std::string token, std::string_view source = kStaticTokenSource);
  /// The token, without expiry; CheckToken's refusal for a token no call can carry.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// `err` itself: nothing can be renewed.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// "static".
  std::string Type() const override { return "static"; }
  /// "StaticBearerToken(token=<masked>)".
  std::string String() const override;
  /// Group: type = "StaticBearerToken", token = the masked token.
  quorix::log::Value LogValue() const override;

 private:
  std::string token_;
  quorix::Status checked_;
};

/// A StaticBearerToken over `token` from `source` inside an InstrumentedBearerTokener (on
/// the discarding sink), with `options` applied to the instrumented source in order.
std::shared_ptr<InstrumentedBearerTokener> NewStaticTokener(
    std::string token, const std::vector<std::shared_ptr<const Option>>& options = {},
    std::string_view source = kStaticTokenSource);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_
