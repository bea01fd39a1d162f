// A token source for tests whose answers a test decides, with call counts.
//
//   auto source = std::make_shared<ScriptedTokener>();
//   source->on_token = [](const conn::CallContext&) { return Result<BearerToken>(BearerToken{"t1",
//   {}}); }; source->handle_answer = quorix::Ok();   // HandleError asks for a retry
#ifndef QUORIX_VOSDK_AUTH_TESTING_SCRIPTED_TOKENER_H_
#define QUORIX_VOSDK_AUTH_TESTING_SCRIPTED_TOKENER_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/metrics.h"

namespace vosdk::auth::testing {

/// See the file comment. Set the hooks before sharing it between threads.
class ScriptedTokener : public NamedTokener {
 public:
  /// Answers BearerToken; without it, "no token scripted".
  std::function<quorix::Result<::vosdk::auth::BearerToken>(const conn::CallContext&)> on_token;
  /// Answers HandleError; without it, the call's own error (the failure stands).
  std::function<quorix::Status(const ::vosdk::auth::BearerToken&, const quorix::Error&)> on_handle;
  /// The name.
  std::string name = "scripted/test";

  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override {
    ++token_calls;
    if (!on_token) return quorix::Fail("no token scripted");
    return on_token(ctx);
  }
  quorix::Status HandleError(const conn::CallContext&, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override {
    ++handle_calls;
    {
      std::lock_guard lock(mu_);
      handled_.push_back(token.token);
    }
    if (!on_handle) return quorix::Fail(err);
    return on_handle(token, err);
  }
  std::string Name() const override { return name; }

  /// The tokens handed to HandleError.
  std::vector<std::string> Handled() const {
    std::lock_guard lock(mu_);
    return handled_;
  }

  std::atomic<int> token_calls{0};
  std::atomic<int> handle_calls{0};

 private:
  mutable std::mutex mu_;
  std::vector<std::string> handled_;
};

/// A ScriptedTokener with a kind label and a metrics sink, like most real sources.
class TypedScriptedTokener : public ScriptedTokener, public TypedTokener, public MetricsSetter {
 public:
  explicit TypedScriptedTokener(std::string type) : type_(std::move(type)) {}
  std::string Type() const override { return type_; }
  void SetMetrics(std::shared_ptr<Metrics> m) override {
    std::lock_guard lock(metrics_mu_);
    metrics_ = std::move(m);
  }
  /// The sink last set.
  std::shared_ptr<Metrics> metrics() const {
    std::lock_guard lock(metrics_mu_);
    return metrics_;
  }

 private:
  std::string type_;
  mutable std::mutex metrics_mu_;
  std::shared_ptr<Metrics> metrics_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_SCRIPTED_TOKENER_H_
