#include "cli/app/updatecheck/check.h"

#include <fmt/format.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/path_error.h"
#include "base/text.h"
#include "cli/app/updatecheck/release.h"
#include "cli/app/version/version.h"

namespace quorix::cli::updatecheck {
namespace {

inline constexpr vosdk::conn::ContextKey<std::string> kOriginCallsiteKey;

constexpr auto kStableVersionTimeout = std::chrono::seconds(5);

std::string UpdateUserAgent(const vosdk::conn::CallContext& ctx, const log::Logger& logger) {
  version::VersionText ua = version::UserAgent();
  if (ua.error) logger.Debug("failed to build user agent", {{"error", *ua.error}});
  return ua.text + " (" + OriginCallsite(ctx) + ")";
}

}  // namespace

vosdk::conn::CallContext WithOriginCallsite(const vosdk::conn::CallContext& ctx,
                                            std::string callsite) {
  return ctx.WithValue(kOriginCallsiteKey, std::move(callsite));
}

vosdk::conn::CallContext WithBackgroundOriginCallsite(const vosdk::conn::CallContext& ctx,
                                                      std::string_view command_path) {
  std::string words;
  std::string_view rest = command_path;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    if (!word.empty()) {
      if (!words.empty()) words += '-';
      words += word;
    }
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  std::string value(kCallsiteBackground);
  if (!words.empty()) value += " cmd/" + words;
  return WithOriginCallsite(ctx, std::move(value));
}

std::string OriginCallsite(const vosdk::conn::CallContext& ctx) {
  const std::string* value = ctx.Value(kOriginCallsiteKey);
  if (value == nullptr || value->empty()) return std::string(kCallsiteDefault);
  return *value;
}

std::string CurrentVersion(const CheckEnv& env, std::optional<Error>* error) {
  if (env.current_version) return env.current_version(error);
  version::VersionText v = version::Version(false);
  if (error != nullptr) *error = v.error;
  return v.text;
}

Result<std::string> RunningExecutable() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return Fail(quorix::fs::PathError("readlink", "/proc/self/exe", errno));
  return std::string(buf, static_cast<size_t>(n));
}

Result<std::string> ResolvePath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) {
    return Fail(quorix::fs::PathError("lstat", path, errno));
  }
  return std::string(buf);
}

Result<std::string> GetStableVersion(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                     const CheckEnv& env) {
  auto base = env.base_url ? env.base_url() : ReleaseBaseURL(env.vars);
  if (!base) return Fail(Error::Wrap("create reuqest for stable version", base.error()));
  const std::string uri = StableVersionURL(*base);
  logger.Debug("request for the stable version", {{"uri", uri}});

  auto [bounded, cancel] = ctx.WithTimeout(kStableVersionTimeout);
  vosdk::http::Request request;
  request.url = uri;
  request.headers.emplace_back("User-Agent", UpdateUserAgent(ctx, logger));
  const std::shared_ptr<vosdk::http::Client> client =
      env.client ? env.client : ReleaseClient(env.vars);
  auto response = client->Do(bounded, request);
  if (!response) return Fail(Error::Wrap("making request fail", response.error()));
  // One byte past the limit tells a text that is too long.
  auto body = vosdk::http::ReadAtMost(*response->body, kMaxStableVersionBytes + 1);
  (void)response->body->Close();
  if (!body) return Fail(body.error());
  if (response->status != 200) {
    return Fail(fmt::format("request failed with status {}", response->status));
  }
  if (body->size() > kMaxStableVersionBytes) {
    return Fail(fmt::format("stable version text is longer than {} bytes", kMaxStableVersionBytes));
  }
  return std::string(TrimAsciiSpace(*body));
}

Result<CheckResult> Check(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                          bool force, const CheckEnv& env) {
  std::optional<Error> version_error;
  const std::string current = CurrentVersion(env, &version_error);
  if (version_error) {
    logger.Warn("failed to get current version", {{"error", *version_error}});
  }

  Cache cache = ReadCache(logger, env.cache_path);
  const Timestamp now =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  if (!cache.ShouldCheckVersion(now) && !force && !version_error) {
    logger.Debug("skip the latest version check", {{"previous_check", cache.LastCheck}});
    return CheckResult{};
  }
  cache.LastCheck = now;
  if (Status saved = cache.Save(); !saved) {
    logger.Warn("failed to save update cache", {{"error", saved.error()}});
    return Fail(saved.error());
  }

  auto exe = env.executable ? env.executable() : RunningExecutable();
  if (!exe) return Fail(Error::Wrap("locate CLI executable", exe.error()));
  auto resolved = ResolvePath(*exe);
  if (!resolved) return Fail(Error::Wrap("resolve CLI executable", resolved.error()));

  if (auto brew = DetectHomebrew(*resolved, env.vars)) return CheckHomebrew(ctx, *brew);

  auto stable = GetStableVersion(ctx, logger, env);
  if (!stable) {
    logger.Warn("failed to get a stable version", {{"error", stable.error()}});
    return Fail(stable.error());
  }
  logger.Debug("stable version", {{"version", *stable}});
  if (*stable == current) return CheckResult{};
  return CheckResult{.outdated = true, .update_to = *stable};
}

quorix::common::v1::Warning NewVersionAvailableWarning(std::string_view current,
                                                       std::string_view update_to) {
  quorix::common::v1::Warning w;
  w.set_target(quorix::common::v1::Warning::TARGET_CLI);
  w.set_code(quorix::common::v1::Warning::CODE_DEPRECATED_TOOL_VERSION);
  w.set_path("quorix.cli.new_version_available");
  w.set_summary(fmt::format("There is a new {} version '{}' available. Current version is '{}'.",
                            "quorix", update_to, current));
  w.set_details(fmt::format(
      "You can install it by running the following command in your shell:\n$ {} update\n",
      "quorix"));
  return w;
}

}  // namespace quorix::cli::updatecheck
