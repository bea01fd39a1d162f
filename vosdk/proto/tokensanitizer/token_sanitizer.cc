#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

#include <algorithm>
#include <vector>

namespace vosdk::tokensanitizer {
namespace {

constexpr std::string_view kMask = "**";
// The most characters of a token that a masked text shows when masking by length.
constexpr size_t kMaxShown = 15;

std::vector<std::string_view> SplitAll(std::string_view s, std::string_view delimiter) {
  std::vector<std::string_view> parts;
  if (delimiter.empty()) {
    parts.push_back(s);
    return parts;
  }
  for (;;) {
    const size_t at = s.find(delimiter);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(0, at));
    s.remove_prefix(at + delimiter.size());
  }
  parts.push_back(s);
  return parts;
}

// The lead of a secret that may be shown: none for a short one, never more than half.
std::string MaskByLength(std::string_view lead, std::string_view secret) {
  if (secret.size() <= kMaxShown) return std::string(kMask);
  const size_t shown = std::min(kMaxShown, secret.size() / 2);
  std::string out;
  out.reserve(lead.size() + shown + kMask.size());
  out.append(lead).append(secret.substr(0, shown)).append(kMask);
  return out;
}

std::shared_ptr<const TokenVersionExtractor> ExtractorOver(const TokenVersionTable& table) {
  return std::make_shared<const DefaultTokenVersionExtractor>(table);
}

}  // namespace

const TokenVersionTable& BaseTokenVersions() {
  static const TokenVersionTable* table = new TokenVersionTable{
      {std::string(kV0), TokenVersion{"v0.", ".", -1, 1}},
      {std::string(kQT1), TokenVersion{"qt1", ".", 1, 2}},
      {std::string(kV1), TokenVersion{"v1.", ".", 2, 3}},
  };
  return *table;
}

const TokenVersionTable& ExtendedTokenVersions() {
  static const TokenVersionTable* table = [] {
    auto* t = new TokenVersionTable(BaseTokenVersions());
    t->emplace(std::string(kQS1), TokenVersion{"qs1", ".", 1, 2});
    t->emplace(std::string(kJWT), TokenVersion{"eyJ", ".", 2, 3});
    return t;
  }();
  return *table;
}

std::optional<TokenVersion> DefaultTokenVersionExtractor::Extract(std::string_view token) const {
  for (const auto& [name, version] : versions_) {
    if (token.starts_with(version.prefix)) return version;
  }
  return std::nullopt;
}

std::string TokenSanitizer::Sanitize(std::string_view token) const {
  if (token.empty()) return "";
  if (const std::optional<TokenVersion> v = extractor_->Extract(token)) {
    if (v->signature_position < 0) {
      return MaskByLength(v->prefix, token.substr(v->prefix.size()));
    }
    const std::vector<std::string_view> parts = SplitAll(token, v->delimiter);
    const auto position = static_cast<size_t>(v->signature_position);
    if (position < parts.size()) {
      std::string out;
      out.reserve(token.size());
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(v->delimiter);
        out.append(i == position ? kMask : parts[i]);
      }
      return out;
    }
    // Too few parts for this kind: masked like a token of unknown kind.
  }
  return MaskByLength("", token);
}

bool TokenSanitizer::IsSupported(std::string_view token) const {
  const std::optional<TokenVersion> v = extractor_->Extract(token);
  if (!v) return false;
  return SplitAll(token, v->delimiter).size() >= static_cast<size_t>(v->token_parts_count);
}

const TokenSanitizer& BaseTokenSanitizer() {
  static const TokenSanitizer* sanitizer = new TokenSanitizer(ExtractorOver(BaseTokenVersions()));
  return *sanitizer;
}

const TokenSanitizer& ExtendedTokenSanitizer() {
  static const TokenSanitizer* sanitizer =
      new TokenSanitizer(ExtractorOver(ExtendedTokenVersions()));
  return *sanitizer;
}

std::string MaskBearerToken(std::string_view token) { return BaseTokenSanitizer().Sanitize(token); }

std::string MaskCredentialsField(std::string_view text, std::string_view placeholder) {
  const TokenSanitizer& sanitizer = ExtendedTokenSanitizer();
  return sanitizer.IsSupported(text) ? sanitizer.Sanitize(text) : std::string(placeholder);
}

}  // namespace vosdk::tokensanitizer
