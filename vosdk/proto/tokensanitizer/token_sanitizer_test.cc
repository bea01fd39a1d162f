#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

#include <gtest/gtest.h>

#include <string>

namespace vosdk::tokensanitizer {
namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct SanitizeCase {
  std::string name;
  std::string token;
  std::string want;
};

class ExtendedSanitizeTest : public testing::TestWithParam<SanitizeCase> {};

TEST_P(ExtendedSanitizeTest, Masks) {
  EXPECT_EQ(ExtendedTokenSanitizer().Sanitize(GetParam().token), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    TokenSanitizer, ExtendedSanitizeTest,
    testing::Values(
        SanitizeCase{"Empty", "", ""},
        // Structured kinds lose their signature part only.
        SanitizeCase{"V1", "v1.keyid.signature", "v1.keyid.**"},
        SanitizeCase{"V1FourParts", "v1.a.b.c", "v1.a.**.c"},
        SanitizeCase{"V1EmptySignature", "v1.a.", "v1.a.**"},
        SanitizeCase{"V1AllEmpty", "v1..", "v1..**"},
        SanitizeCase{"QT1", "qt1body.sig", "qt1body.**"},
        SanitizeCase{"QT1ThreeParts", "qt1body.sig.more", "qt1body.**.more"},
        SanitizeCase{"QT1EmptySignature", "qt1body.", "qt1body.**"},
        SanitizeCase{"QS1", "qs1CgVzZXNzaW9u.c2lnbmF0dXJl", "qs1CgVzZXNzaW9u.**"},
        SanitizeCase{"JWT", "eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl", "eyJhbGciOi.eyJzdWIiOi.**"},
        // Too few parts: masked by length like an unknown kind.
        SanitizeCase{"V1TwoPartsShort", "v1.shortkeyid12", "**"},
        SanitizeCase{"V1TwoPartsLong", "v1.abcdefghijklmnopqrstuvwxyz0123456789",
                     "v1.abcdefghijkl**"},
        SanitizeCase{"JWTNoDelimiter", "eyJ" + Repeat('x', 37), "eyJxxxxxxxxxxxx**"},
        SanitizeCase{"QT1NoDelimiter15", "qt1" + Repeat('x', 12), "**"},
        SanitizeCase{"QT1NoDelimiter16", "qt1" + Repeat('x', 13), "qt1xxxxx**"},
        // V0 is masked by the length of what follows its prefix.
        SanitizeCase{"V0Body15", "v0." + Repeat('a', 15), "**"},
        SanitizeCase{"V0Body16", "v0." + std::string("0123456789abcdef"), "v0.01234567**"},
        SanitizeCase{"V0Body30", "v0." + Repeat('b', 30), "v0." + Repeat('b', 15) + "**"},
        SanitizeCase{"V0Body100", "v0." + Repeat('c', 100), "v0." + Repeat('c', 15) + "**"},
        SanitizeCase{"V0WithDots", "v0.a.b.c.d.e.f.g.h.i", "v0.a.b.c.d.**"},
        // Unknown kinds show at most 15 characters and never more than half.
        SanitizeCase{"UnknownShort", "secret", "**"},
        SanitizeCase{"Unknown15", Repeat('s', 15), "**"},
        SanitizeCase{"Unknown16", "0123456789abcdef", "01234567**"},
        SanitizeCase{"Unknown29", Repeat('t', 29), Repeat('t', 14) + "**"},
        SanitizeCase{"Unknown30", Repeat('t', 30), Repeat('t', 15) + "**"},
        SanitizeCase{"Unknown40", "0123456789abcdefghijklmnopqrstuvwxyzABCD", "0123456789abcde**"},
        // A prefix must begin the token; a bare "v1" is not the V1 kind.
        SanitizeCase{"NearPrefix", "v1abc.def.ghi", "**"},
        SanitizeCase{"PrefixLater", "xv1.a.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                     "xv1.a.bbbbbbbbb**"}),
    [](const testing::TestParamInfo<SanitizeCase>& info) { return info.param.name; });

TEST(TokenSanitizerTest, NeverShowsMoreThanHalfOfAnUnmaskedSecret) {
  for (size_t n = 1; n < 80; ++n) {
    const std::string token = Repeat('z', n);
    const std::string masked = ExtendedTokenSanitizer().Sanitize(token);
    ASSERT_TRUE(masked.ends_with("**")) << n;
    EXPECT_LE(masked.size() - 2, n / 2) << n;
    EXPECT_LE(masked.size() - 2, 15u) << n;
  }
}

TEST(TokenSanitizerTest, BaseTableKnowsNeitherQS1NorJWT) {
  const std::string jwt = "eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl";
  EXPECT_EQ(BaseTokenSanitizer().Sanitize(jwt), "eyJhbGciOi.eyJz**");
  EXPECT_FALSE(BaseTokenSanitizer().IsSupported(jwt));
  EXPECT_TRUE(ExtendedTokenSanitizer().IsSupported(jwt));
  EXPECT_EQ(BaseTokenSanitizer().Sanitize("qs1CgVzZXNzaW9u.c2lnbmF0dXJl"), "qs1CgVzZXNzaW9**");
  EXPECT_EQ(BaseTokenSanitizer().Sanitize("v1.keyid.signature"), "v1.keyid.**");
}

// The two ways a token is shown: a bearer token by the base table, anything else masked by
// length; a message's credentials field only when the extended table knows its kind.
TEST(TokenSanitizerTest, ABearerTokenAndACredentialsFieldAreMaskedByTheirOwnRules) {
  const struct {
    std::string text;
    std::string bearer;
    std::string field;
  } kCases[] = {
      {"", "", "<hidden>"},
      {"v1.keyid.signature", "v1.keyid.**", "v1.keyid.**"},
      {"eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl", "eyJhbGciOi.eyJz**", "eyJhbGciOi.eyJzdWIiOi.**"},
      {"an-opaque-token-of-40-characters-xxxxxxx", "an-opaque-token**", "<hidden>"},
      {"v1.two-parts", "**", "<hidden>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MaskBearerToken(c.text), c.bearer);
    EXPECT_EQ(MaskCredentialsField(c.text, "<hidden>"), c.field);
  }
}

struct SupportedCase {
  std::string token;
  bool want;
};

class IsSupportedTest : public testing::TestWithParam<SupportedCase> {};

TEST_P(IsSupportedTest, NeedsKnownKindAndEnoughParts) {
  EXPECT_EQ(ExtendedTokenSanitizer().IsSupported(GetParam().token), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    TokenSanitizer, IsSupportedTest,
    testing::Values(SupportedCase{"", false}, SupportedCase{"eyJabcdef", false},
                    SupportedCase{"eyJa.b", false}, SupportedCase{"eyJa.b.c", true},
                    SupportedCase{"eyJa.b.c.d", true}, SupportedCase{"v0.", true},
                    SupportedCase{"v0.anything", true}, SupportedCase{"v1.a", false},
                    SupportedCase{"v1.a.", true}, SupportedCase{"qt1body", false},
                    SupportedCase{"qt1body.sig", true}, SupportedCase{"qs1body.sig", true},
                    SupportedCase{"unknown.a.b", false}));

TEST(TokenVersionsTest, ExtendedIsBasePlusTwoRowsAndNoPrefixBeginsAnother) {
  const TokenVersionTable& base = BaseTokenVersions();
  const TokenVersionTable& extended = ExtendedTokenVersions();
  EXPECT_EQ(base.size(), 3u);
  EXPECT_EQ(extended.size(), 5u);
  for (const auto& [name, version] : base) EXPECT_EQ(extended.at(name), version) << name;
  EXPECT_EQ(extended.at(std::string(kJWT)).prefix, "eyJ");
  EXPECT_EQ(extended.at(std::string(kV1)).signature_position, 2);
  EXPECT_EQ(extended.at(std::string(kV0)).signature_position, -1);
  for (const auto& [a, va] : extended) {
    EXPECT_EQ(va.delimiter, ".");
    EXPECT_EQ(va.prefix.size(), 3u) << a;
    for (const auto& [b, vb] : extended) {
      if (a != b) {
        EXPECT_FALSE(vb.prefix.starts_with(va.prefix)) << a << " begins " << b;
      }
    }
  }
}

TEST(DefaultTokenVersionExtractorTest, FindsByPrefixInItsOwnTable) {
  const DefaultTokenVersionExtractor extractor(
      TokenVersionTable{{"custom", TokenVersion{"ab:", ":", 0, 2}}});
  ASSERT_TRUE(extractor.Extract("ab:x:y").has_value());
  EXPECT_EQ(extractor.Extract("ab:x:y")->delimiter, ":");
  EXPECT_FALSE(extractor.Extract("v1.a.b").has_value());
  // A custom kind with another delimiter and position.
  const TokenSanitizer sanitizer(std::make_shared<DefaultTokenVersionExtractor>(
      TokenVersionTable{{"custom", TokenVersion{"ab:", ":", 0, 2}}}));
  EXPECT_EQ(sanitizer.Sanitize("ab:x:y"), "**:x:y");
  EXPECT_TRUE(sanitizer.IsSupported("ab:x"));
  EXPECT_FALSE(sanitizer.IsSupported("ab;x"));
}

}  // namespace
}  // namespace vosdk::tokensanitizer
