#include "cli/flags/csv.h"

#include <fmt/format.h>

namespace quorix::cli::flags {
namespace {

std::unexpected<Error> ParseError(int line, size_t column, std::string_view what) {
  return Fail(fmt::format("parse error on line {}, column {}: {}", line, column, what));
}

bool IsSpaceStart(std::string_view field) {
  if (field.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(field[0]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  // U+0085 and U+00A0 in UTF-8, and the common spaces of the U+2000 block.
  if (field.starts_with("\xC2\x85") || field.starts_with("\xC2\xA0")) return true;
  if (field.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(field[1]) == 0x80) {
    const unsigned char d = static_cast<unsigned char>(field[2]);
    return d <= 0x8A || d == 0xA8 || d == 0xA9 || d == 0xAF;
  }
  return field.starts_with("\xE1\x9A\x80") || field.starts_with("\xE2\x81\x9F") ||
         field.starts_with("\xE3\x80\x80");
}

}  // namespace

Result<std::vector<std::string>> ReadCsvRecord(std::string_view text) {
  size_t pos = 0;
  int line = 1;
  // Skip empty lines before the record.
  while (pos < text.size() && (text[pos] == '\n' || text.substr(pos).starts_with("\r\n"))) {
    pos += text[pos] == '\n' ? 1 : 2;
    ++line;
  }
  std::vector<std::string> fields;
  if (pos >= text.size()) return fields;
  size_t line_start = pos;
  const auto at_record_end = [&](size_t p) {
    return p >= text.size() || text[p] == '\n' || text.substr(p).starts_with("\r\n");
  };
  while (true) {
    std::string field;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      while (true) {
        if (pos >= text.size()) {
          return ParseError(line, pos - line_start + 1, "extraneous or missing \" in quoted-field");
        }
        const char c = text[pos];
        if (c == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        if (c == '\n') {
          ++line;
          line_start = pos + 1;
        }
        if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
          // A line break inside quotes is kept as a bare line feed.
          ++pos;
          continue;
        }
        field += c;
        ++pos;
      }
      if (!at_record_end(pos) && text[pos] != ',') {
        return ParseError(line, pos - line_start + 1, "extraneous or missing \" in quoted-field");
      }
    } else {
      while (!at_record_end(pos) && text[pos] != ',') {
        if (text[pos] == '"') {
          return ParseError(line, pos - line_start + 1, "bare \" in non-quoted field");
        }
        field += text[pos];
        ++pos;
      }
    }
    fields.push_back(std::move(field));
    if (at_record_end(pos)) break;
    ++pos;  // the comma
  }
  return fields;
}

std::string WriteCsvRecord(std::span<const std::string> fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& f = fields[i];
    const bool quote =
        !f.empty() && (f.find_first_of(",\"\r\n") != std::string::npos || IsSpaceStart(f));
    if (!quote) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace quorix::cli::flags
