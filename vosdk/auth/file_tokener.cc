#include "vosdk/auth/file_tokener.h"

#include <fmt/format.h>

#include <mutex>

#include "base/fs/paths.h"
#include "base/fs/whole_read.h"
#include "vosdk/auth/log_object.h"
#include "vosdk/auth/token.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth {

quorix::Result<std::string> ParseTokenFile(std::string_view content, std::string_view path) {
  std::string_view token = TrimToken(content);
  if (token.find('\n') != std::string_view::npos) {
    return quorix::Fail(fmt::format("invalid token file: {} contains newline", path));
  }
  // An empty file (or one of white space only) is an empty token, refused by the service
  // rather than here: the call's refusal drops it, and the file, rotated meanwhile, is read
  // again for the one retry.
  if (token.empty()) return std::string();
  if (quorix::Status s = CheckToken(fmt::format("invalid token file: {}", path), token); !s) {
    return quorix::Fail(s.error());
  }
  return std::string(token);
}

quorix::Result<BearerToken> FileTokenReader::BearerToken(const conn::CallContext& ctx) {
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  quorix::Result<std::string> content =
      quorix::fs::ReadWholeFile(path_, quorix::fs::kCredentialsFile);
  if (!content) {
    metrics_.TokenAcquireError(ctx, this, elapsed(), 0);
    return quorix::Fail(quorix::Error::Wrap("read file", content.error()));
  }
  quorix::Result<std::string> token = ParseTokenFile(*content, path_);
  if (!token) {
    metrics_.TokenAcquireError(ctx, this, elapsed(), 0);
    return quorix::Fail(token.error());
  }
  ::vosdk::auth::BearerToken result{std::move(*token), {}};
  metrics_.TokenAcquireSuccess(ctx, this, elapsed(), 0, result, clock_());
  return result;
}

quorix::Status FileTokenReader::HandleError(const conn::CallContext& ctx,
                                            const ::vosdk::auth::BearerToken& token,
                                            const quorix::Error& err) {
  quorix::Result<::vosdk::auth::BearerToken> current = BearerToken(ctx);
  if (!current) return quorix::Fail(quorix::Error::Join({current.error(), err}));
  if (current->token == token.token) return quorix::Fail(err);
  return quorix::Ok();
}

quorix::log::Value FileTokenReader::LogValue() const {
  return quorix::log::Value::Group{{"type", "fileTokener"}, {"path", path_}};
}

FileTokener::Cached FileTokener::Lookup(TimePoint now) const {
  std::shared_lock lock(mu_);
  if (!token_ || (refresh_period_ != std::chrono::nanoseconds::zero() && now > refresh_at_)) {
    return {std::nullopt, generation_};
  }
  return {token_, generation_};
}

void FileTokener::Store(const ::vosdk::auth::BearerToken& token, TimePoint refresh_at,
                        uint64_t generation) {
  std::unique_lock lock(mu_);
  if (generation_ != generation) return;
  token_ = token;
  refresh_at_ = refresh_at;
  ++generation_;
}

quorix::Result<BearerToken> FileTokener::BearerToken(const conn::CallContext& ctx) {
  Cached cached = Lookup(clock_());
  if (cached.token) {
    metrics_.CacheHit(ctx, this);
    return *cached.token;
  }
  quorix::Result<::vosdk::auth::BearerToken> token = reader_->BearerToken(ctx);
  if (!token) {
    metrics_.CacheMiss(ctx, this, kResultError);
    return token;
  }
  Store(*token, clock_() + std::chrono::duration_cast<TimePoint::duration>(refresh_period_),
        cached.generation);
  metrics_.CacheMiss(ctx, this, kResultSuccess);
  return token;
}

quorix::Status FileTokener::HandleError(const conn::CallContext& ctx,
                                        const ::vosdk::auth::BearerToken& token,
                                        const quorix::Error& err) {
  {
    std::unique_lock lock(mu_);
    token_.reset();
    refresh_at_ = TimePoint{};
    ++generation_;
  }
  metrics_.CacheInvalidate(ctx, this);
  return reader_->HandleError(ctx, token, err);
}

void FileTokener::SetMetrics(std::shared_ptr<Metrics> metrics) {
  metrics_.Store(metrics);
  reader_->SetMetrics(metrics);
}

quorix::log::Value FileTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "FileTokener"},
                                   {"tokener", ObjectValue(reader_.get())}};
}

quorix::Result<std::shared_ptr<FileTokener>> NewFileTokener(
    std::string_view path, std::chrono::nanoseconds refresh_period,
    const std::vector<std::shared_ptr<const Option>>& options, Clock clock) {
  quorix::Result<std::string> expanded = quorix::fs::ExpandHomeDir(path, processenv::Variables());
  if (!expanded) return quorix::Fail(quorix::Error::Wrap("expand home", expanded.error()));
  auto tokener = std::make_shared<FileTokener>(std::make_shared<FileTokenReader>(*expanded, clock),
                                               refresh_period, clock);
  ApplyOptions(options, tokener.get());
  return tokener;
}

}  // namespace vosdk::auth
