#include "vosdk/config/fileutil/yaml_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace vosdk::config::fileutil {
namespace {

constexpr size_t kIndent = 4;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Plain texts that YAML 1.1 or 1.2 readers resolve to null or a boolean.
bool IsReservedWord(std::string_view s) {
  static constexpr std::array<std::string_view, 13> kWords = {
      "~", "null", "true", "false", "yes", "no", "on", "off", "y", "n", ".inf", ".nan", "-.inf"};
  const std::string lower = Lower(s);
  return std::find(kWords.begin(), kWords.end(), lower) != kWords.end() || lower == "+.inf";
}

// Whether a plain `s` could be read as a number (integers in any base, floats, times of
// day in base 60): all such texts start with a digit, or a sign or point before one, and
// use only these characters. Quoting a few strings needlessly costs nothing.
bool MayReadAsNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || std::strchr("xXoO_.:+-", c) != nullptr;
  });
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string DoubleQuoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (IsControl(c)) {
          out += fmt::format("\\x{:02x}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// A multi-line text that a literal block holds exactly: lines without control
// characters (other than the line feeds), the first not starting with a blank.
bool FitsLiteralBlock(std::string_view s) {
  if (s.find('\n') == std::string_view::npos) return false;
  if (s.front() == ' ' || s.front() == '\t' || s.front() == '\n') return false;
  for (unsigned char c : s) {
    if (c != '\n' && IsControl(c)) return false;
  }
  return true;
}

}  // namespace

bool IsSafePlainScalar(std::string_view s) {
  if (s.empty()) return false;
  if (std::strchr("-?:,[]{}#&*!|>'\"%@`", s.front()) != nullptr) return false;
  if (s.front() == ' ' || s.back() == ' ' || s.back() == ':') return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos)
    return false;
  for (unsigned char c : s) {
    if (IsControl(c)) return false;
  }
  if (IsReservedWord(s) || MayReadAsNumber(s)) return false;
  return true;
}

std::string YamlFlowScalar(std::string_view s) {
  return IsSafePlainScalar(s) ? std::string(s) : DoubleQuoted(s);
}

void YamlWriter::Indent(size_t depth) { out_.append(depth * kIndent, ' '); }

void YamlWriter::OpenPending() {
  const size_t first = depth_ - pending_.size();
  for (size_t k = 0; k < pending_.size(); ++k) {
    Indent(first + k);
    out_ += YamlFlowScalar(pending_[k]);
    out_ += ":\n";
  }
  pending_.clear();
}

void YamlWriter::String(std::string_view key, std::string_view value) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ':';
  if (!FitsLiteralBlock(value)) {
    out_ += ' ';
    out_ += YamlFlowScalar(value);
    out_ += '\n';
    return;
  }
  // Chomping: "|-" keeps no final line feed, "|" one, "|+" all of them.
  size_t trailing = 0;
  while (trailing < value.size() && value[value.size() - 1 - trailing] == '\n') ++trailing;
  out_ += trailing == 0 ? " |-\n" : trailing == 1 ? " |\n" : " |+\n";
  std::string_view body = value.substr(0, value.size() - trailing);
  size_t start = 0;
  for (;;) {
    size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty()) Indent(depth_ + 1);
    out_ += line;
    out_ += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (size_t k = 1; k < trailing; ++k) out_ += '\n';
}

void YamlWriter::Int(std::string_view key, int64_t value) {
  OpenPending();
  Indent(depth_);
  out_ += fmt::format("{}: {}\n", YamlFlowScalar(key), value);
}

void YamlWriter::Null(std::string_view key) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ": null\n";
}

void YamlWriter::BeginMap(std::string_view key) {
  pending_.emplace_back(key);
  ++depth_;
}

void YamlWriter::EndMap() {
  --depth_;
  if (!pending_.empty()) {
    // The innermost mapping got no entry: its outer pending keys open, it stays flow.
    std::string key = std::move(pending_.back());
    pending_.pop_back();
    OpenPending();
    Indent(depth_);
    out_ += YamlFlowScalar(key);
    out_ += ": {}\n";
  }
}

std::string YamlWriter::Text() const { return out_; }

}  // namespace vosdk::config::fileutil
