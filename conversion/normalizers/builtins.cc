#include "conversion/normalizers/builtins.h"

#include <string>

#include "base/error.h"
#include "base/result.h"
#include "base/text.h"
#include "conversion/normalizers/pem.h"
#include "conversion/normalizers/unicode.h"

namespace conversion::normalizers {
namespace {

constexpr std::string_view kTrimmed = " \t\n\r";

quorix::Result<std::string> CanonicalPemBlocks(std::string_view text) {
  std::string out;
  std::string_view rest = quorix::TrimUnicodeSpace(text);
  while (!rest.empty()) {
    std::optional<PemDecoded> decoded = DecodePem(rest);
    if (!decoded) return quorix::Fail("failed to decode PEM block");
    auto encoded = EncodePem(decoded->block);
    if (!encoded) return quorix::Fail(quorix::Error::Wrap("encode pem block", encoded.error()));
    out += *encoded;
    rest = quorix::TrimUnicodeSpace(decoded->rest);
  }
  return out;
}

Normalized PemBlocks(std::string_view text) {
  auto canonical = CanonicalPemBlocks(text);
  if (canonical) return Normalized{std::move(*canonical), {}};
  return Normalized{
      "",
      {Diagnostic{Severity::kError, "Normalization Error: " + std::string(kPemBlocksName),
                  "An error occurred during normalization: " + canonical.error().Message()}}};
}

}  // namespace

NormalizerPtr NewPemBlocksNormalizer() {
  return NewNormalizerFromFunc(
      std::string(kPemBlocksName),
      "Parses one or more PEM-encoded blocks and returns their canonical PEM representation.",
      PemBlocks);
}

NormalizerPtr NewLowercaseNormalizer() {
  return NewNormalizerFromFunc(std::string(kLowercaseName),
                               "Converts all characters in the string to lowercase.",
                               [](std::string_view text) {
                                 return Normalized{ToLower(text), {}};
                               });
}

NormalizerPtr NewTrimLeftNormalizer() {
  return NewNormalizerFromFunc(
      std::string(kTrimLeftName),
      "Removes all leading whitespace characters (spaces, tabs, newlines, etc.) from the "
      "string.",
      [](std::string_view text) {
        const size_t begin = text.find_first_not_of(kTrimmed);
        return Normalized{
            begin == std::string_view::npos ? std::string() : std::string(text.substr(begin)), {}};
      });
}

NormalizerPtr NewTrimRightNormalizer() {
  return NewNormalizerFromFunc(
      std::string(kTrimRightName),
      "Removes all trailing whitespace characters (spaces, tabs, newlines, etc.) from the "
      "string.",
      [](std::string_view text) {
        const size_t last = text.find_last_not_of(kTrimmed);
        return Normalized{
            last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1)),
            {}};
      });
}

}  // namespace conversion::normalizers
