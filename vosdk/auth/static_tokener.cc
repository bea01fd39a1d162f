#include "vosdk/auth/static_tokener.h"

#include "vosdk/auth/token.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::auth {

StaticBearerToken::StaticBearerToken(std::string token, std::string_view source)
    : token_(std::move(token)), checked_(CheckToken(source, token_)) {}

quorix::Result<BearerToken> StaticBearerToken::BearerToken(const conn::CallContext&) {
  if (!checked_) [[unlikely]] {
    return quorix::Fail(checked_.error());
  }
  return ::vosdk::auth::BearerToken{token_, {}};
}

quorix::Status StaticBearerToken::HandleError(const conn::CallContext&,
                                              const ::vosdk::auth::BearerToken&,
                                              const quorix::Error& err) {
  return quorix::Fail(err);
}

std::string StaticBearerToken::String() const {
  return "StaticBearerToken(token=" + tokensanitizer::MaskBearerToken(token_) + ")";
}

quorix::log::Value StaticBearerToken::LogValue() const {
  return quorix::log::Value::Group{{"type", "StaticBearerToken"},
                                   {"token", tokensanitizer::MaskBearerToken(token_)}};
}

std::shared_ptr<InstrumentedBearerTokener> NewStaticTokener(
    std::string token, const std::vector<std::shared_ptr<const Option>>& options,
    std::string_view source) {
  auto instrumented = std::make_shared<InstrumentedBearerTokener>(
      std::make_shared<StaticBearerToken>(std::move(token), source));
  ApplyOptions(options, instrumented.get());
  return instrumented;
}

}  // namespace vosdk::auth
