#include "cli/app/updatecheck/release.h"

#include <fmt/format.h>

#include "base/environment.h"
#include "base/text.h"
#include "cli/app/version/version.h"

namespace quorix::cli::updatecheck {
namespace {

// An address of 127.0.0.0/8 written as four decimal numbers.
bool IsLoopbackIPv4(std::string_view host) {
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  while (true) {
    const size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (part.empty() || part.size() > 3 ||
        part.find_first_not_of("0123456789") != std::string_view::npos ||
        std::stoi(std::string(part)) > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

bool IsLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || IsLoopbackIPv4(host);
}

std::string Lower(std::string_view s) { return AsciiLowered(s); }

// The host of "scheme://host[:port]/...", brackets of an IPv6 literal kept.
std::string_view HostOf(std::string_view rest) {
  const size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

Result<std::string> ValidateReleaseBaseURL(std::string_view base) {
  std::string_view rest;
  bool plain = false;
  if (base.starts_with("https://")) {
    rest = base.substr(8);
  } else if (base.starts_with("http://")) {
    rest = base.substr(7);
    plain = true;
  } else {
    return Fail(fmt::format("release base URL {} is not an https URL", Quote(base)));
  }
  const std::string_view host = HostOf(rest);
  if (host.empty()) return Fail(fmt::format("release base URL {} has no host", Quote(base)));
  if (plain && !IsLoopbackHost(host)) {
    return Fail(fmt::format("release base URL {} is not an https URL", Quote(base)));
  }
  std::string out(base);
  if (!out.ends_with('/')) out.push_back('/');
  return out;
}

Result<std::string> ReleaseBaseURL(const Environment& vars) {
  const std::string env = vars.Value(kReleaseBaseURLEnv);
  if (!env.empty()) return ValidateReleaseBaseURL(env);
  return ValidateReleaseBaseURL(QUORIX_RELEASE_BASE_URL);
}

std::string_view ReleaseOS() { return version::TargetOS(); }

std::string_view ReleaseArch() {
  // The release tree names the 64-bit x86 architecture as the processor does.
  const std::string_view arch = version::TargetArch();
  return arch == "amd64" ? std::string_view("x86_64") : arch;
}

std::string StableVersionURL(std::string_view base) { return std::string(base) + "stable"; }

Result<std::string> BinaryURL(std::string_view base, std::string_view version) {
  bool valid = !version.empty() && version != "." && version != "..";
  for (const char c : version) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '.' || c == '-' || c == '+' || c == '_';
    if (!ok) valid = false;
  }
  if (!valid) return Fail(fmt::format("invalid version {}", Quote(version)));
  return fmt::format("{}{}/{}/{}/quorix", base, version, ReleaseOS(), ReleaseArch());
}

std::string DigestURL(std::string_view binary_url) { return std::string(binary_url) + ".sha256"; }

Status CheckReleaseURL(const vosdk::http::Url& url) {
  if (url.scheme == "https") return Ok();
  // The parsed host has no brackets and keeps its case.
  const std::string host = Lower(url.host);
  if (url.scheme == "http" && (host == "::1" || IsLoopbackHost(host))) return Ok();
  return Fail(fmt::format("release URL {} is not an https URL", Quote(vosdk::http::UrlText(url))));
}

vosdk::http::ClientOptions ReleaseClientOptions(std::string ca_file) {
  vosdk::http::ClientOptions options = vosdk::http::WebServiceOptions(std::move(ca_file));
  options.follow_redirects = true;
  options.check_redirect = [](const vosdk::http::Url&, const vosdk::http::Url& to) -> Status {
    if (Status allowed = CheckReleaseURL(to); !allowed) {
      return Fail(Error::Wrap("redirect refused", allowed.error()));
    }
    return Ok();
  };
  return options;
}

std::shared_ptr<vosdk::http::Client> ReleaseClient(const Environment& env) {
  return vosdk::http::NewClient(vosdk::conn::ProxyRule(env), ReleaseClientOptions());
}

}  // namespace quorix::cli::updatecheck
