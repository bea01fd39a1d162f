#include "cli/app/version/version.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/environment.h"
#include "cli/app/version/build_info.h"
#include "cli/runtime/aidetect/aidetect.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/user_agent.h"

namespace quorix::cli::version {
namespace {

constexpr std::string_view kUnknown = "unknown";

// Compiled on first use: keeps the program's static initialisers trivial.
const RE2& PrefixPattern() {
  static const RE2* const re = new RE2(
      R"(^[a-z0-9.-]+(?:/[a-z0-9.-]+)?(?: +(?:[a-z0-9.-]+(?:/[a-z0-9.-]+)?|)"
      R"(\([A-Za-z0-9._-]+(?:/[A-Za-z0-9._-]+)?(?:; *[A-Za-z0-9._-]+(?:/[A-Za-z0-9._-]+)?)*\)))*$)");
  return *re;
}

}  // namespace

std::string_view TargetOS() { return vosdk::OSName(); }

std::string_view TargetArch() { return vosdk::ArchName(); }

BuildInfo CurrentBuild() {
  return BuildInfo{kBuildMarker, kVersion, kBuildTime, TargetOS(), TargetArch()};
}

namespace {

// Semantic versions are checked by hand: compiling the equivalent pattern cost a tenth of
// the program's start-up.
bool IsAlnumOrHyphen(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number without leading zeros.
bool IsNumber(std::string_view s) { return AllDigits(s) && (s.size() == 1 || s[0] != '0'); }

// Identifiers separated by dots, each non-empty and of [0-9A-Za-z-]; with `pre_release`, an
// identifier of digits alone must be a number without leading zeros.
bool AreIdentifiers(std::string_view s, bool pre_release) {
  size_t begin = 0;
  while (true) {
    const size_t dot = s.find('.', begin);
    const std::string_view id =
        s.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
    if (id.empty() || !std::all_of(id.begin(), id.end(), IsAlnumOrHyphen)) return false;
    if (pre_release && AllDigits(id) && !IsNumber(id)) return false;
    if (dot == std::string_view::npos) return true;
    begin = dot + 1;
  }
}

}  // namespace

bool IsSemanticVersion(std::string_view text) {
  std::string_view core = text;
  std::string_view pre_release, build;
  bool has_pre = false, has_build = false;
  if (const size_t plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  if (const size_t hyphen = core.find('-'); hyphen != std::string_view::npos) {
    pre_release = core.substr(hyphen + 1);
    core = core.substr(0, hyphen);
    has_pre = true;
  }
  for (int part = 0; part < 3; ++part) {
    const size_t dot = core.find('.');
    const std::string_view number = part < 2 ? core.substr(0, dot) : core;
    if ((part < 2 && dot == std::string_view::npos) || !IsNumber(number)) return false;
    if (part < 2) core = core.substr(dot + 1);
  }
  return (!has_pre || AreIdentifiers(pre_release, true)) &&
         (!has_build || AreIdentifiers(build, false));
}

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
  // One text for every request of the process (the SDK's calls, the version check, the
  // self-update, the log and assistant clients), made from the environment the entry
  // installed.
  const Environment& env = ProcessEnvironment();
  const VersionText short_version = Version(false);

  std::string agent = "quorix-cli/" + short_version.text + " (";
  if (std::string slug = aidetect::DetectFromEnv(env); !slug.empty()) {
    agent += "agent/" + slug + "; ";
  }
  agent += io::IsInputOutputTerminal() ? "tty" : "notty";
  agent += ")";

  const std::string prefix = env.Value(kUserAgentPrefixEnv);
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
