#include "conversion/normalizers/pem.h"

#include <utility>

#include "base/base64.h"
#include "base/lines.h"
#include "base/text.h"

namespace conversion::normalizers {
namespace {

constexpr std::string_view kBegin = "\n-----BEGIN ";
constexpr std::string_view kEnd = "\n-----END ";
constexpr std::string_view kDashes = "-----";
constexpr std::string_view kProcType = "Proc-Type";
constexpr size_t kLineWidth = 64;

// One line without its line break, a "\r" before that break and trailing spaces and tabs;
// and the text after the break.
std::pair<std::string_view, std::string_view> GetLine(std::string_view data) {
  const quorix::LineRange::iterator first = quorix::SplitLines(data).begin();
  std::string_view line = *first;
  if (first.ended() && line.ends_with('\r')) line.remove_suffix(1);
  const std::string_view after = data.substr(first.whole().size());
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return {line, after};
}

// The base64 text of `bytes` in lines of 64 characters, each with its line break.
void AppendBase64Lines(std::string& out, std::string_view bytes) {
  const std::string text = quorix::Base64Encode(bytes);
  for (size_t at = 0; at < text.size(); at += kLineWidth) {
    out.append(text, at, kLineWidth).append("\n");
  }
}

void AppendHeader(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append(": ").append(value).append("\n");
}

}  // namespace

std::optional<PemDecoded> DecodePem(std::string_view data) {
  std::string_view rest = data;
  std::optional<size_t> next_end;  // offset in `data` of the next "\n-----END ", or npos
  for (;;) {
    // At the very start the BEGIN line needs no line break before it.
    if (rest.starts_with(kBegin.substr(1))) {
      rest.remove_prefix(kBegin.size() - 1);
    } else if (const size_t at = rest.find(kBegin); at != std::string_view::npos) {
      rest.remove_prefix(at + kBegin.size());
    } else {
      return std::nullopt;
    }

    auto [type_line, after_type] = GetLine(rest);
    rest = after_type;
    if (!type_line.ends_with(kDashes)) continue;
    type_line.remove_suffix(kDashes.size());

    PemBlock block;
    block.type = std::string(type_line);
    for (;;) {
      if (rest.empty()) return std::nullopt;
      const auto [line, next] = GetLine(rest);
      const size_t colon = line.find(':');
      // The END line is no header, even when the type holds a colon; nor is a line that
      // reads as one once trimmed as a key is ("\r-----END X:"), which no encoding of the
      // block could write back as a header.
      if (colon == std::string_view::npos ||
          quorix::TrimUnicodeSpace(line).starts_with(kEnd.substr(1))) {
        break;
      }
      block.headers[std::string(quorix::TrimUnicodeSpace(line.substr(0, colon)))] =
          std::string(quorix::TrimUnicodeSpace(line.substr(colon + 1)));
      rest = next;
    }

    size_t end_index = 0;
    size_t end_trailer_index = 0;
    // Without headers the END line may follow at once, with no line break before it.
    if (block.headers.empty() && rest.starts_with(kEnd.substr(1))) {
      end_trailer_index = kEnd.size() - 1;
    } else {
      // The search only moves forward, so the next END line found once serves every
      // candidate before it; many BEGIN lines before one END line stay linear.
      const size_t offset = static_cast<size_t>(rest.data() - data.data());
      if (!next_end || (*next_end != std::string_view::npos && *next_end < offset)) {
        const size_t found = rest.find(kEnd);
        next_end = found == std::string_view::npos ? found : offset + found;
      }
      // With no END line left, no later candidate can be a block.
      if (*next_end == std::string_view::npos) return std::nullopt;
      end_index = *next_end - offset;
      end_trailer_index = end_index + kEnd.size();
    }

    // After "-----END " come the same type and five dashes, then only white space.
    std::string_view end_trailer = rest.substr(end_trailer_index);
    const size_t trailer_size = type_line.size() + kDashes.size();
    if (end_trailer.size() < trailer_size) continue;
    const std::string_view rest_of_end_line = end_trailer.substr(trailer_size);
    end_trailer = end_trailer.substr(0, trailer_size);
    if (!end_trailer.starts_with(type_line) || !end_trailer.ends_with(kDashes)) continue;
    if (!GetLine(rest_of_end_line).first.empty()) continue;

    std::string base64;
    for (char c : rest.substr(0, end_index)) {
      if (c != ' ' && c != '\t') base64 += c;
    }
    // Line breaks anywhere are skipped; bits past the last byte need not be zero.
    quorix::Result<std::string> bytes = quorix::Base64Decode(base64);
    if (!bytes) continue;
    block.bytes = std::move(*bytes);

    const std::string_view after = GetLine(rest.substr(end_index + kEnd.size() - 1)).second;
    return PemDecoded{std::move(block), after};
  }
}

quorix::Result<std::string> EncodePem(const PemBlock& block) {
  for (const auto& [key, value] : block.headers) {
    if (key.find(':') != std::string::npos) {
      return quorix::Fail("cannot encode a header key that contains a colon");
    }
    if (std::string_view(key).starts_with(kEnd.substr(1))) {
      return quorix::Fail("cannot encode a header key that reads as an END line");
    }
  }
  std::string out;
  out.reserve(2 * (block.type.size() + 16) + block.bytes.size() * 4 / 3 + block.bytes.size() / 48 +
              8);
  out.append(kBegin.substr(1)).append(block.type).append(kDashes).append("\n");
  if (!block.headers.empty()) {
    // Proc-Type must come first (RFC 1421, 4.6.1.1); the others in key order.
    if (const auto it = block.headers.find(std::string(kProcType)); it != block.headers.end()) {
      AppendHeader(out, it->first, it->second);
    }
    for (const auto& [key, value] : block.headers) {
      if (key != kProcType) AppendHeader(out, key, value);
    }
    out += '\n';
  }
  AppendBase64Lines(out, block.bytes);
  out.append(kEnd.substr(1)).append(block.type).append(kDashes).append("\n");
  return out;
}

}  // namespace conversion::normalizers
