#include "cli/internal/version/version.h"

#include <re2/re2.h>

#include <cstdlib>

#include "cli/internal/aidetect/aidetect.h"
#include "cli/internal/errors/errors.h"
#include "cli/internal/io/console.h"
#include "cli/internal/version/build_info.h"

namespace quorix::cli::version {
namespace {

constexpr std::string_view kUnknown = "unknown";

// Compiled on first use: keeps the program's static initialisers trivial.
const RE2& SemverPattern() {
  static const RE2* const re = new RE2(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
      R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
      R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
  return *re;
}

const RE2& PrefixPattern() {
  static const RE2* const re = new RE2(
      R"(^[a-z0-9.-]+(?:/[a-z0-9.-]+)?(?: +(?:[a-z0-9.-]+(?:/[a-z0-9.-]+)?|)"
      R"(\([A-Za-z0-9._-]+(?:/[A-Za-z0-9._-]+)?(?:; *[A-Za-z0-9._-]+(?:/[A-Za-z0-9._-]+)?)*\)))*$)");
  return *re;
}

std::string EnvValue(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

std::string_view TargetOS() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "windows";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

std::string_view TargetArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
  return "ppc64le";
#elif defined(__s390x__)
  return "s390x";
#else
  return "unknown";
#endif
}

BuildInfo CurrentBuild() {
  return BuildInfo{kBuildMarker, kVersion, kBuildTime, TargetOS(), TargetArch()};
}

bool IsSemanticVersion(std::string_view text) { return RE2::PartialMatch(text, SemverPattern()); }

VersionText VersionOf(const BuildInfo& build, bool full) {
  if (build.marker == "<unknown>" || !IsSemanticVersion(build.version)) {
    return {std::string(kUnknown), Error("Unknown version")};
  }
  if (!full) return {std::string(build.version), std::nullopt};
  std::string line = "Quorix CLI ";
  line.append(build.version).append(" ").append(build.build_time).append(" ");
  line.append(build.os).append("/").append(build.arch);
  return {std::move(line), std::nullopt};
}

VersionText Version(bool full) { return VersionOf(CurrentBuild(), full); }

Status ValidateUserAgentPrefix(std::string_view prefix) {
  if (prefix.size() > kMaxUserAgentPrefixBytes) {
    return Fail(std::string(kUserAgentPrefixEnv) + " must not exceed " +
                std::to_string(kMaxUserAgentPrefixBytes) + " bytes");
  }
  if (prefix.empty()) return Ok();
  if (!RE2::PartialMatch(prefix, PrefixPattern())) {
    return Fail(std::string(kUserAgentPrefixEnv) +
                " must contain lowercase products, optional /versions, and optional (key; "
                "key/value) comments");
  }
  return Ok();
}

VersionText UserAgent() {
  const VersionText short_version = Version(false);

  std::string agent = "quorix-cli/" + short_version.text + " (";
  if (std::string slug = aidetect::DetectFromEnv(); !slug.empty()) {
    agent += "agent/" + slug + "; ";
  }
  agent += io::IsInputOutputTerminal() ? "tty" : "notty";
  agent += ")";

  const std::string prefix = EnvValue(kUserAgentPrefixEnv);
  if (Status valid = ValidateUserAgentPrefix(prefix); !valid) {
    return {std::move(agent), Error::Of(errors::BadInputError{}, valid.error())};
  }
  std::string result = prefix.empty() ? std::move(agent) : prefix + " " + agent;
  if (short_version.error) {
    return {std::move(result), Error::Wrap("get cli short version error", *short_version.error)};
  }
  return {std::move(result), std::nullopt};
}

}  // namespace quorix::cli::version
