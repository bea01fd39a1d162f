#include "vosdk/auth/static_tokener.h"

#include "vosdk/auth/token.h"

namespace vosdk::auth {

quorix::Result<BearerToken> StaticBearerToken::BearerToken(const conn::CallContext&) {
  return ::vosdk::auth::BearerToken{token_, {}};
}

quorix::Status StaticBearerToken::HandleError(const conn::CallContext&,
                                              const ::vosdk::auth::BearerToken&,
                                              const quorix::Error& err) {
  return quorix::Fail(err);
}

std::string StaticBearerToken::String() const {
  return "StaticBearerToken(token=" + MaskToken(token_) + ")";
}

quorix::log::Value StaticBearerToken::LogValue() const {
  return quorix::log::Value::Group{{"type", "StaticBearerToken"}, {"token", MaskToken(token_)}};
}

std::shared_ptr<InstrumentedBearerTokener> NewStaticTokener(
    std::string token, const std::vector<std::shared_ptr<const Option>>& options) {
  auto instrumented = std::make_shared<InstrumentedBearerTokener>(
      std::make_shared<StaticBearerToken>(std::move(token)));
  ApplyOptions(options, instrumented.get());
  return instrumented;
}

}  // namespace vosdk::auth
