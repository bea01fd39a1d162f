#include "cli/commands/de8v/kubeconfig_name.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace quorix::cli::de8v {
namespace {

bool NameHolds(const Utf8Char& c) {
  return c.valid && c.code >= 0x20 && !(c.code >= 0x7F && c.code <= 0x9F) && c.code != 0x2028 &&
         c.code != 0x2029 && c.code != 0xFFFE && c.code != 0xFFFF;
}

}  // namespace

std::string KubeconfigName(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Char c = DecodeUtf8(text, pos);
    if (NameHolds(c)) name.append(text.substr(pos, c.size));
    pos += c.size;
  }
  return name;
}

std::string KubeconfigNameFault(std::string_view name) {
  for (size_t pos = 0; pos < name.size();) {
    const Utf8Char c = DecodeUtf8(name, pos);
    if (!c.valid) return "holds a byte that is not UTF-8";
    if (!NameHolds(c)) return fmt::format("holds U+{:04X}", static_cast<uint32_t>(c.code));
    pos += c.size;
  }
  return "";
}

}  // namespace quorix::cli::de8v
