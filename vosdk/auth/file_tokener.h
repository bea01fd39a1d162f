// Tokens from a file that something else writes and rotates (the profile's `token-file`).
//
// The file's whole content, trimmed of white space at both ends (Unicode's too), is the
// token; it must not contain a line feed, must be one a request header can carry (else it
// is refused, naming the file, before any call), and it has no expiry. An empty file, or one
// of white space only, gives an empty token.
// FileTokener keeps the token read for the refresh period (300 s from the configuration)
// and drops it at once when a call is refused, so a rotated file is picked up then.
//
//   Result<std::shared_ptr<FileTokener>> t = NewFileTokener("~/.quorix/token", 300s, options);
#ifndef QUORIX_VOSDK_AUTH_FILE_TOKENER_H_
#define QUORIX_VOSDK_AUTH_FILE_TOKENER_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"

namespace vosdk::auth {

/// The token text of a token file's content: trimmed as every token given as text is
/// (TrimToken); fails with "invalid token file: <path> contains newline" when a line feed
/// remains, and with "invalid token file: <path>: <TokenFault>" for any other token no
/// call could carry ("...: the value holds a NUL byte"). Empty once trimmed, it is the empty
/// token.
quorix::Result<std::string> ParseTokenFile(std::string_view content, std::string_view path);

/// Reads the token file on every call.
class FileTokenReader : public BearerTokener,
                        public TypedTokener,
                        public MetricsSetter,
                        public quorix::log::LogValuer {
 public:
  FileTokenReader(std::string path, Clock clock)
      : path_(std::move(path)), clock_(std::move(clock)) {}

  /// The file's token without expiry; "read file: <cause>" or ParseTokenFile's error.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// Reads the file again: its failure joined with `err` when it fails; `err` itself when
  /// the file still holds the refused token; OK when it holds another one.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// "file".
  std::string Type() const override { return "file"; }
  void SetMetrics(std::shared_ptr<Metrics> metrics) override { metrics_.Store(std::move(metrics)); }
  /// Group: type = "fileTokener", path.
  quorix::log::Value LogValue() const override;
  /// The path after "~" expansion.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Clock clock_;
  AtomicMetrics metrics_;
};

/// A FileTokenReader with an in-memory copy of the token.
class FileTokener : public BearerTokener,
                    public Wrapper,
                    public MetricsSetter,
                    public quorix::log::LogValuer {
 public:
  FileTokener(std::shared_ptr<FileTokenReader> reader, std::chrono::nanoseconds refresh_period,
              Clock clock)
      : reader_(std::move(reader)), refresh_period_(refresh_period), clock_(std::move(clock)) {}

  /// The kept token while fresh (a cache hit), else the file's, kept until the refresh
  /// period has passed (0: until a refusal). A read failure changes nothing kept.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// Drops the kept token, then answers as the reader's HandleError.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  std::shared_ptr<BearerTokener> Unwrap() const override { return reader_; }
  /// Stores the sink and hands it to the reader.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override;
  /// Group: type = "FileTokener", tokener = the reader.
  quorix::log::Value LogValue() const override;

 private:
  struct Cached {
    std::optional<::vosdk::auth::BearerToken> token;
    uint64_t generation;
  };
  Cached Lookup(TimePoint now) const;
  void Store(const ::vosdk::auth::BearerToken& token, TimePoint refresh_at, uint64_t generation);

  const std::shared_ptr<FileTokenReader> reader_;
  const std::chrono::nanoseconds refresh_period_;
  const Clock clock_;
  AtomicMetrics metrics_;

  mutable std::shared_mutex mu_;
  std::optional<::vosdk::auth::BearerToken> token_;  // guarded by mu_
  TimePoint refresh_at_{};                           // guarded by mu_
  // Grows with every store and every invalidation, so a read that an invalidation
  // overtook is not kept. Guarded by mu_.
  uint64_t generation_ = 0;
};

/// A FileTokener for `path` ("~" expanded; failure: "expand home: <cause>"), with
/// `options` applied in order. The file is not read here.
quorix::Result<std::shared_ptr<FileTokener>> NewFileTokener(
    std::string_view path, std::chrono::nanoseconds refresh_period,
    const std::vector<std::shared_ptr<const Option>>& options = {}, Clock clock = SystemClock());

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_FILE_TOKENER_H_
