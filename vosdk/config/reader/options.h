// Options of the configuration reader that the SDK sets.
//
// A reader option is a value of a type derived from Option; the reader applies the kinds it
// knows, in order, and ignores the rest. The reader's own further options (client ID,
// browser settings, …) derive from the same base.
#ifndef QUORIX_VOSDK_CONFIG_READER_OPTIONS_H_
#define QUORIX_VOSDK_CONFIG_READER_OPTIONS_H_

#include <functional>
#include <memory>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/auth/token_exchange_client.h"

namespace vosdk::config::reader {

/// The base of every reader option kind.
class Option {
 public:
  virtual ~Option() = default;
};

/// Gives the token-exchange client when the reader needs one (exchanges of service-account
/// keys, federated credentials, impersonation).
using DeferredClientFunc =
    std::function<quorix::Result<std::shared_ptr<auth::TokenExchangeServiceClient>>()>;

/// Appends token-source options to the reader's.
class AuthOptions : public Option {
 public:
  explicit AuthOptions(std::vector<std::shared_ptr<const auth::Option>> options)
      : options_(std::move(options)) {}
  const std::vector<std::shared_ptr<const auth::Option>>& options() const { return options_; }

 private:
  std::vector<std::shared_ptr<const auth::Option>> options_;
};

/// Sets the function the reader calls for a token-exchange client.
class DeferredClient : public Option {
 public:
  explicit DeferredClient(DeferredClientFunc fn) : fn_(std::move(fn)) {}
  const DeferredClientFunc& func() const { return fn_; }

 private:
  DeferredClientFunc fn_;
};

/// Sets the reader's logger.
class Logger : public Option {
 public:
  explicit Logger(quorix::log::Logger logger) : logger_(std::move(logger)) {}
  const quorix::log::Logger& logger() const { return logger_; }

 private:
  quorix::log::Logger logger_;
};

/// An AuthOptions option.
inline std::shared_ptr<const Option> WithAuthOptions(
    std::vector<std::shared_ptr<const auth::Option>> options) {
  return std::make_shared<const AuthOptions>(std::move(options));
}
/// A DeferredClient option.
inline std::shared_ptr<const Option> WithDeferredClientFunc(DeferredClientFunc fn) {
  return std::make_shared<const DeferredClient>(std::move(fn));
}
/// A Logger option.
inline std::shared_ptr<const Option> WithLogger(quorix::log::Logger logger) {
  return std::make_shared<const Logger>(std::move(logger));
}

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_OPTIONS_H_
