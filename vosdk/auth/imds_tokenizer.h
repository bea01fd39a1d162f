// Tokens from the instance-metadata service of a platform machine.
//
// Every BearerToken asks the service again (nothing is kept): a GET of the token URL with
// the header "Metadata: true", answered with
//
//   {"access_token": "...", "expires_at": "2026-12-16T17:00:00.5Z"}
//
// Throttled (429) and failing (5xx) answers are retried twice, after 200 ms and 400 ms;
// anything else, and every transport failure, ends the call at once. An error answer's
// text is bounded to 64 KiB, a token answer to 1 MiB.
//
//   Result<std::shared_ptr<IMDSTokenizer>> t =
//   NewIMDSTokenizer("http://169.254.169.254/v1/iam/sa/token");
#ifndef QUORIX_VOSDK_AUTH_IMDS_TOKENIZER_H_
#define QUORIX_VOSDK_AUTH_IMDS_TOKENIZER_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/http/client.h"

namespace vosdk::auth {

/// The path of the token resource on the metadata host.
inline constexpr std::string_view kIMDSTokenPath = "/v1/iam/sa/token";

/// The longest error body that reaches an error text; longer ones are cut and marked.
inline constexpr size_t kIMDSErrorBodyLimit = 65536;
/// The largest token answer read: many times what a token a call can carry takes
/// (kMaxTokenSize); a larger one is refused.
inline constexpr size_t kIMDSTokenBodyLimit = 1 << 20;

/// See the file comment.
class IMDSTokenizer : public BearerTokener,
                      public TypedTokener,
                      public LoggerSetter,
                      public MetricsSetter,
                      public quorix::log::LogValuer {
 public:
  explicit IMDSTokenizer(std::string endpoint);

  /// A token from the service, after at most three attempts.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// Fetches again: the fetch's failure joined with `err`; `err` itself when the service
  /// gives the refused token again; OK for another token (which is not kept).
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// "imds".
  std::string Type() const override { return "imds"; }
  void SetLogger(quorix::log::Logger logger) override;
  void SetMetrics(std::shared_ptr<Metrics> metrics) override { metrics_.Store(std::move(metrics)); }
  /// Group: type = "IMDSTokenizer", endpoint.
  quorix::log::Value LogValue() const override;

  /// Replaces the HTTP client (tests; before use).
  void SetHttpClient(std::shared_ptr<http::Client> client) { client_ = std::move(client); }
  /// Replaces the wait unit between attempts (tests; before use).
  void SetBaseBackoff(std::chrono::nanoseconds backoff) { base_backoff_ = backoff; }
  /// Replaces the wall clock (tests; before use).
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  struct Attempt;
  Attempt Try(const conn::CallContext& ctx, std::chrono::steady_clock::time_point start, int index);
  quorix::Result<::vosdk::auth::BearerToken> Decode(const conn::CallContext& ctx,
                                                    http::StreamedResponse& response,
                                                    std::chrono::steady_clock::time_point start,
                                                    int index);
  quorix::Error ErrorAnswer(const conn::CallContext& ctx, http::StreamedResponse& response,
                            std::chrono::steady_clock::time_point start, int index);
  quorix::log::Logger GetLogger() const;

  const std::string endpoint_;
  std::shared_ptr<http::Client> client_;
  std::chrono::nanoseconds base_backoff_ = std::chrono::milliseconds(200);
  int max_attempts_ = 3;
  Clock clock_ = SystemClock();
  AtomicMetrics metrics_;
  mutable std::mutex logger_mu_;
  quorix::log::Logger logger_;  // guarded by logger_mu_
};

/// An IMDSTokenizer for `endpoint` with `options` applied in order; "empty IMDS endpoint"
/// for an empty one (any other text is accepted here).
quorix::Result<std::shared_ptr<IMDSTokenizer>> NewIMDSTokenizer(
    std::string endpoint, const std::vector<std::shared_ptr<const Option>>& options = {});

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_IMDS_TOKENIZER_H_
