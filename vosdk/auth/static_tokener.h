// Fixed tokens: a token given in the environment.
//
//   std::shared_ptr<InstrumentedBearerTokener> t = NewStaticTokener("v1.abc.def", options);
//   // every BearerToken gives "v1.abc.def" without expiry; a refusal cannot be mended
#ifndef QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_
#define QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/instrumented_tokener.h"

namespace vosdk::auth {

/// A token source that always gives the same token, without expiry.
class StaticBearerToken : public BearerTokener,
                          public TypedTokener,
                          public Stringer,
                          public quorix::log::LogValuer {
 public:
  explicit StaticBearerToken(std::string token) : token_(std::move(token)) {}
  /// The token, without expiry; never fails.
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
};

/// A StaticBearerToken over `token` inside an InstrumentedBearerTokener (on the discarding
/// sink), with `options` applied to the instrumented source in order.
std::shared_ptr<InstrumentedBearerTokener> NewStaticTokener(
    std::string token, const std::vector<std::shared_ptr<const Option>>& options = {});

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_STATIC_TOKENER_H_
