#include "vosdk/proto/fieldmask/mask/unmarshal_error.h"

#include <fmt/format.h>

#include "base/text.h"

namespace vosdk::fieldmask::mask {

std::string Near(std::string_view input, size_t position) {
  constexpr size_t kBefore = 12;
  constexpr size_t kMaxExcerpt = 30;
  constexpr size_t kCut = 27;
  constexpr std::string_view kMark = "\u20de";
  position = std::min(position, input.size());
  const size_t start = position < kBefore ? 0 : position - kBefore;
  std::string excerpt(input.substr(start));
  if (excerpt.size() > kMaxExcerpt) excerpt = excerpt.substr(0, kCut) + "...";
  excerpt.insert(std::min(position - start, excerpt.size()), kMark);
  return fmt::format("at position {} near {}", position, quorix::Quote(excerpt));
}

quorix::Error MakeUnmarshalError(std::string_view input, size_t position, std::string summary,
                                 std::optional<quorix::Error> cause) {
  std::string text = summary + " " + Near(input, position);
  UnmarshalError kind;
  kind.input = std::string(input);
  kind.position = position;
  kind.summary = std::move(summary);
  if (!cause) return quorix::Error::Of(std::move(kind), std::move(text));
  text += ": " + cause->Message();
  return quorix::Error::Of(std::move(kind), quorix::Error::WithCause(std::move(text), *cause));
}

}  // namespace vosdk::fieldmask::mask
