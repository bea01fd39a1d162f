#include "vosdk/keepalive.h"

#include <fmt/format.h>

#include "base/bool_text.h"
#include "base/duration_parse.h"
#include "base/text.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk {
namespace {

using quorix::Error;
using quorix::Result;
using std::chrono::nanoseconds;

// The environment reads durations as it always has; see the fields of DurationSyntax.
constexpr quorix::DurationSyntax kEnvDurationSyntax{.signed_zero = false,
                                                    .exact_fraction = false,
                                                    .full_negative_range = false,
                                                    .number_before_unit = true};

// A read value or the unset state (empty after trimming).
std::optional<std::string> Read(const quorix::Environment& env, const char* name) {
  std::optional<std::string> raw = env.Get(name);
  if (!raw) return std::nullopt;
  std::string_view trimmed = quorix::TrimAsciiSpace(*raw);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<std::optional<nanoseconds>> ReadDuration(const quorix::Environment& env, const char* name) {
  std::optional<std::string> text = Read(env, name);
  if (!text) return std::optional<nanoseconds>();
  if (*text == "0") return std::optional<nanoseconds>(nanoseconds::zero());
  Result<nanoseconds> d = ParseDuration(*text);
  if (!d) return quorix::Fail(Error::Wrap(fmt::format("parse {}", name), d.error()));
  if (*d < nanoseconds::zero()) return quorix::Fail(fmt::format("{} must not be negative", name));
  return std::optional<nanoseconds>(*d);
}

}  // namespace

quorix::Environment ProcessEnv() {
  // The SDK's keepalive defaults are documented as the process's variables.
  return processenv::Variables();
}

Result<nanoseconds> ParseDuration(std::string_view text) {
  return quorix::ParseDuration(text, kEnvDurationSyntax);
}

Result<bool> ParseBool(std::string_view text) {
  if (const std::optional<bool> b = quorix::ReadBool(text)) return *b;
  return quorix::Fail(fmt::format("invalid boolean {}", quorix::Quote(text)));
}

Result<KeepaliveSettings> KeepaliveFromEnv(const quorix::Environment& env) {
  KeepaliveSettings s;
  auto time = ReadDuration(env, kKeepaliveTimeEnv);
  if (!time) return quorix::Fail(std::move(time.error()));
  if (*time) s.time = **time;
  auto timeout = ReadDuration(env, kKeepaliveTimeoutEnv);
  if (!timeout) return quorix::Fail(std::move(timeout.error()));
  if (*timeout) s.timeout = **timeout;
  if (auto permit = Read(env, kKeepalivePermitWithoutStreamEnv)) {
    Result<bool> b = ParseBool(*permit);
    if (!b) {
      return quorix::Fail(
          Error::Wrap(fmt::format("parse {}", kKeepalivePermitWithoutStreamEnv), b.error()));
    }
    s.permit_without_stream = *b;
  }
  if (s.enabled() && s.timeout == nanoseconds::zero()) {
    return quorix::Fail(
        fmt::format("{} must be positive when keepalive is enabled", kKeepaliveTimeoutEnv));
  }
  return s;
}

}  // namespace vosdk
