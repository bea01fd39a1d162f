#include "main/stored/record_stream.h"

#include <fmt/format.h>

namespace quorix::entry {

void RecordWriter::U(uint64_t v) {
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v != 0) byte |= 0x80;
    records_.push_back(static_cast<char>(byte));
  } while (v != 0);
}

void RecordWriter::S(std::string_view s) {
  auto [it, added] = offsets_.try_emplace(std::string(s), blob_.size());
  if (added) blob_.append(s);
  U(it->second);
  U(s.size());
}

void AppendCxxStringLiteral(std::string& out, std::string_view bytes) {
  out += '"';
  size_t line = 0;
  for (const char c : bytes) {
    if (line >= 100) {
      out += "\"\n\"";
      line = 0;
    }
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      line += 2;
    } else if (c == '?') {
      out += "\\?";  // never a trigraph
      line += 2;
    } else if (u >= 0x20 && u < 0x7f) {
      out += c;
      ++line;
    } else {
      out += fmt::format("\\{:03o}", u);
      line += 4;
    }
  }
  out += '"';
}

}  // namespace quorix::entry
