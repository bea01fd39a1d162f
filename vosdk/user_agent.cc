#include "vosdk/user_agent.h"

#include <fmt/format.h>

namespace vosdk {

std::string_view OSName() {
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

std::string_view ArchName() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}

namespace {

std::string RuntimeToken() {
#if defined(__clang__)
  return fmt::format("clang/{}.{}.{}", __clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
  return fmt::format("gcc/{}.{}.{}", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
  return "c++/unknown";
#endif
}

}  // namespace

std::string SDKUserAgent() {
  return fmt::format("quorix-vosdk ({} {}; {})", OSName(), ArchName(), RuntimeToken());
}

std::string UserAgent(std::string_view prefix) {
  if (prefix.empty()) return SDKUserAgent();
  return fmt::format("{} {}", prefix, SDKUserAgent());
}

}  // namespace vosdk
