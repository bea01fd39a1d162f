// A scripted BearerTokener for tests.
//
//   auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"old", "new"});
//   // BearerToken gives "old" until HandleError moves on to "new".
#ifndef QUORIX_VOSDK_AUTH_TESTING_FAKE_TOKENER_H_
#define QUORIX_VOSDK_AUTH_TESTING_FAKE_TOKENER_H_

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vosdk/auth/bearer_token.h"

namespace vosdk::auth {

/// Gives its tokens in turn: the current one until HandleError moves to the next. When no
/// token is left, HandleError lets the failure stand (returns the error it got).
class FakeTokener : public BearerTokener {
 public:
  explicit FakeTokener(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext&) override {
    std::lock_guard lock(mu_);
    ++token_calls_;
    if (token_error_) return quorix::Fail(*token_error_);
    if (next_ >= tokens_.size()) return quorix::Fail("no token left");
    return ::vosdk::auth::BearerToken{tokens_[next_],
                                      std::chrono::system_clock::now() + std::chrono::hours(1)};
  }

  quorix::Status HandleError(const conn::CallContext&, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override {
    std::lock_guard lock(mu_);
    handled_.push_back(token.token);
    if (handle_error_) return quorix::Fail(*handle_error_);
    if (next_ + 1 >= tokens_.size()) return quorix::Fail(err);
    ++next_;
    return quorix::Ok();
  }

  /// Makes BearerToken fail with `err` from now on (nullopt: succeed again).
  void FailTokens(std::optional<quorix::Error> err) {
    std::lock_guard lock(mu_);
    token_error_ = std::move(err);
  }
  /// Makes HandleError fail with `err` from now on.
  void FailHandling(std::optional<quorix::Error> err) {
    std::lock_guard lock(mu_);
    handle_error_ = std::move(err);
  }
  /// The tokens handed to HandleError, in order.
  std::vector<std::string> handled() const {
    std::lock_guard lock(mu_);
    return handled_;
  }
  /// How often BearerToken was asked.
  int token_calls() const {
    std::lock_guard lock(mu_);
    return token_calls_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> tokens_;
  size_t next_ = 0;
  int token_calls_ = 0;
  std::vector<std::string> handled_;
  std::optional<quorix::Error> token_error_;
  std::optional<quorix::Error> handle_error_;
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TESTING_FAKE_TOKENER_H_
