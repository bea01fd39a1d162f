#include "vosdk/validate/cel/formats.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vosdk::validate::cel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsDigit(c) || IsAlpha(c); }
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number without leading zeros, at most `max`.
bool ParseDecimal(std::string_view text, unsigned max, unsigned& out) {
  if (text.empty() || text.size() > 5) return false;
  if (text.size() > 1 && text[0] == '0') return false;
  unsigned v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

bool ParseIpv4(std::string_view text, uint8_t* out) {
  for (int i = 0; i < 4; ++i) {
    const size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return false;
    unsigned octet = 0;
    if (dot > 3 || !ParseDecimal(text.substr(0, dot), 255, octet)) return false;
    out[i] = static_cast<uint8_t>(octet);
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  return text.empty();
}

bool ParseIpv6(std::string_view text, bool allow_zone, uint8_t* out) {
  const size_t percent = text.find('%');
  if (percent != std::string_view::npos) {
    if (!allow_zone || percent + 1 == text.size()) return false;
    text = text.substr(0, percent);
  }
  std::vector<uint16_t> head, tail;
  std::vector<uint16_t>* groups = &head;
  bool compressed = false;
  size_t i = 0;
  const size_t n = text.size();
  if (text.substr(0, 2) == "::") {
    compressed = true;
    groups = &tail;
    i = 2;
  } else if (!text.empty() && text[0] == ':') {
    return false;
  }
  while (i < n) {
    size_t j = text.find(':', i);
    if (j == std::string_view::npos) j = n;
    const std::string_view piece = text.substr(i, j - i);
    if (piece.find('.') != std::string_view::npos) {
      uint8_t v4[4];
      if (j != n || !ParseIpv4(piece, v4)) return false;
      groups->push_back(static_cast<uint16_t>(v4[0] << 8 | v4[1]));
      groups->push_back(static_cast<uint16_t>(v4[2] << 8 | v4[3]));
      i = n;
      break;
    }
    if (piece.empty() || piece.size() > 4) return false;
    uint16_t group = 0;
    for (char c : piece) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      group = static_cast<uint16_t>(group << 4 | d);
    }
    groups->push_back(group);
    if (j == n) break;
    if (j + 1 < n && text[j + 1] == ':') {
      if (compressed) return false;
      compressed = true;
      groups = &tail;
      i = j + 2;
    } else {
      i = j + 1;
      if (i == n) return false;  // a trailing single colon
    }
  }
  const size_t count = head.size() + tail.size();
  if (compressed ? count > 7 : count != 8) return false;
  std::array<uint16_t, 8> all{};
  for (size_t k = 0; k < head.size(); ++k) all[k] = head[k];
  for (size_t k = 0; k < tail.size(); ++k) all[8 - tail.size() + k] = tail[k];
  for (size_t k = 0; k < 8; ++k) {
    out[2 * k] = static_cast<uint8_t>(all[k] >> 8);
    out[2 * k + 1] = static_cast<uint8_t>(all[k] & 0xFF);
  }
  return true;
}

// Whether every bit of `bytes` after the first `length` bits is 0.
bool HostBitsZero(const uint8_t* bytes, int size, unsigned length) {
  for (int bit = static_cast<int>(length); bit < size * 8; ++bit) {
    if (bytes[bit / 8] & (0x80 >> (bit % 8))) return false;
  }
  return true;
}

bool IsPort(std::string_view text) {
  unsigned port = 0;
  return ParseDecimal(text, 65535, port);
}

bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (char c : label) {
    if (!IsAlnum(c) && c != '-') return false;
  }
  return true;
}

}  // namespace

bool IsEmail(std::string_view text) {
  const size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  static constexpr std::string_view kLocal = ".!#$%&'*+/=?^_`{|}~-";
  for (char c : text.substr(0, at)) {
    if (!IsAlnum(c) && kLocal.find(c) == std::string_view::npos) return false;
  }
  std::string_view domain = text.substr(at + 1);
  while (true) {
    const size_t dot = domain.find('.');
    if (!IsLabel(domain.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    domain.remove_prefix(dot + 1);
  }
}

bool IsHostname(std::string_view text) {
  if (text.size() > 253) return false;
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  bool all_digits = false;
  while (true) {
    const size_t dot = text.find('.');
    const std::string_view label = text.substr(0, dot);
    if (!IsLabel(label)) return false;
    all_digits = true;
    for (char c : label) all_digits = all_digits && IsDigit(c);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return !all_digits;
}

bool IsIp(std::string_view text, int version) {
  uint8_t bytes[16];
  switch (version) {
    case 0:
      return ParseIpv4(text, bytes) || ParseIpv6(text, true, bytes);
    case 4:
      return ParseIpv4(text, bytes);
    case 6:
      return ParseIpv6(text, true, bytes);
    default:
      return false;
  }
}

bool IsIpPrefix(std::string_view text, int version, bool strict) {
  if (version != 0 && version != 4 && version != 6) return false;
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view address = text.substr(0, slash);
  const std::string_view length_text = text.substr(slash + 1);
  uint8_t bytes[16];
  unsigned length = 0;
  if ((version == 0 || version == 4) && ParseIpv4(address, bytes)) {
    return ParseDecimal(length_text, 32, length) && (!strict || HostBitsZero(bytes, 4, length));
  }
  if ((version == 0 || version == 6) && ParseIpv6(address, false, bytes)) {
    return ParseDecimal(length_text, 128, length) && (!strict || HostBitsZero(bytes, 16, length));
  }
  return false;
}

bool IsHostAndPort(std::string_view text, bool port_required) {
  if (text.empty()) return false;
  if (text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || !IsIp(text.substr(1, close - 1), 6)) return false;
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return !port_required;
    return rest.front() == ':' && IsPort(rest.substr(1));
  }
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return !port_required && (IsHostname(text) || IsIp(text, 4));
  }
  const std::string_view host = text.substr(0, colon);
  return (IsHostname(host) || IsIp(host, 4)) && IsPort(text.substr(colon + 1));
}

bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return true;
}

bool IsTrimmedUuid(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

}  // namespace vosdk::validate::cel
