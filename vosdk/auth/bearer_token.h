// Bearer tokens and the sources that give them.
//
// A BearerTokener hands out the current token for a call and, after the platform refused
// one (UNAUTHENTICATED), decides with HandleError whether a fresh token is ready so that the
// call may be tried once more. The token sources themselves (environment, files, browser
// sign-in, exchanges, caches) live with the configuration and sign-in code; the SDK sees
// only this interface.
#ifndef QUORIX_VOSDK_AUTH_BEARER_TOKEN_H_
#define QUORIX_VOSDK_AUTH_BEARER_TOKEN_H_

#include <chrono>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

/// A token and the time it stops being valid.
struct BearerToken {
  std::string token;
  std::chrono::system_clock::time_point expires_at;
};

/// A source of bearer tokens. Implementations are safe for concurrent use.
class BearerTokener {
 public:
  virtual ~BearerTokener() = default;
  /// The token to use for a call.
  virtual quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) = 0;
  /// Called after the platform refused `token` with `err`: OK when a fresh token is
  /// ready and the call may be tried again; `err` itself to let the failure stand; another
  /// error when handling failed.
  virtual quorix::Status HandleError(const conn::CallContext& ctx,
                                     const ::vosdk::auth::BearerToken& token,
                                     const quorix::Error& err) = 0;
};

/// A token-source option: applied by a token source to itself. Token sources recognise
/// the kinds they know and ignore the rest.
class Option {
 public:
  virtual ~Option() = default;
};

/// Sets the logger of a token source (or of the source it wraps).
class LoggerOption : public Option {
 public:
  explicit LoggerOption(quorix::log::Logger logger) : logger_(std::move(logger)) {}
  const quorix::log::Logger& logger() const { return logger_; }

 private:
  quorix::log::Logger logger_;
};

/// Whether `a` and `b` are the very same error value (copies of one error), not merely
/// errors with equal texts.
inline bool SameError(const quorix::Error& a, const quorix::Error& b) {
  return &a.Message() == &b.Message();
}

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_BEARER_TOKEN_H_
