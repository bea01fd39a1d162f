#include "conversion/normalizers/builtins.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "conversion/normalizers/registry.h"

namespace conversion::normalizers {
namespace {

constexpr char kBlockA[] =
    "-----BEGIN CERTIFICATE-----\naGVsbG8gd29ybGQ=\n-----END CERTIFICATE-----\n";
constexpr char kBlockB[] =
    "-----BEGIN PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nA: 1\n\naGk=\n-----END PRIVATE "
    "KEY-----\n";

struct Case {
  std::string name;
  std::string normalizer;
  std::string input;
  std::string want;
};

class BuiltinTest : public testing::TestWithParam<Case> {};

TEST_P(BuiltinTest, Normalizes) {
  const Case& c = GetParam();
  const NormalizerPtr n = Get(c.normalizer);
  ASSERT_NE(n, nullptr);
  const Normalized out = n->Normalize(c.input);
  EXPECT_THAT(out.diagnostics, testing::IsEmpty());
  EXPECT_EQ(out.text, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Normalizers, BuiltinTest,
    testing::Values(
        Case{"LowerAscii", "lowercase", "HeLLo World 123", "hello world 123"},
        Case{"LowerUnicode", "lowercase", "ÀÉÎ ΑΒΓ АБВ İ Ω", "àéî αβγ абв i ω"},
        Case{"LowerInvalidUtf8", "lowercase",
             "A\xff"
             "B",
             "a\xef\xbf\xbd"
             "b"},
        Case{"LowerEmpty", "lowercase", "", ""},
        Case{"TrimLeft", "trim_left", " \t\r\n x \n", "x \n"},
        Case{"TrimLeftKeepsOtherSpace", "trim_left", "\v\f x", "\v\f x"},
        Case{"TrimLeftAllSpace", "trim_left", " \t\r\n", ""},
        Case{"TrimRight", "trim_right", " x \t\r\n", " x"},
        Case{"TrimRightKeepsNbsp", "trim_right", "x\u00a0", "x\u00a0"},
        Case{"Trim", "trim", "\n\n x y \r\n", "x y"}, Case{"PemEmpty", "pem_blocks", "", ""},
        Case{"PemOnlySpace", "pem_blocks", " \n\t\u00a0\n", ""},
        Case{"PemOneBlock", "pem_blocks", kBlockA, kBlockA},
        Case{"PemTwoBlocksWithBlankLines", "pem_blocks",
             std::string("\n\n") + kBlockA + "\n\n\n" + kBlockB + "\n\n",
             std::string(kBlockA) + kBlockB},
        Case{"PemCanonicalizes", "pem_blocks",
             "leading text\r\n-----BEGIN PRIVATE KEY-----\r\nA:1\r\nProc-Type:  4,ENCRYPTED\r\n\r\n"
             "a G k =\r\n-----END PRIVATE KEY-----",
             kBlockB},
        Case{"PemLongBody", "pem_blocks",
             "-----BEGIN X-----\n" + std::string(100, 'Q') + "\n-----END X-----",
             "-----BEGIN X-----\n" + std::string(64, 'Q') + "\n" + std::string(36, 'Q') +
                 "\n-----END X-----\n"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

struct PemFailCase {
  std::string name;
  std::string input;
};

class PemBlocksFailTest : public testing::TestWithParam<PemFailCase> {};

TEST_P(PemBlocksFailTest, ReportsOneErrorAndEmptyText) {
  const Normalized out = Get("pem_blocks")->Normalize(GetParam().input);
  EXPECT_EQ(out.text, "");
  EXPECT_THAT(out.diagnostics,
              testing::ElementsAre(Diagnostic{
                  Severity::kError, "Normalization Error: pem_blocks",
                  "An error occurred during normalization: failed to decode PEM block"}));
}

INSTANTIATE_TEST_SUITE_P(
    Normalizers, PemBlocksFailTest,
    testing::Values(PemFailCase{"NotPem", "hello"},
                    PemFailCase{"BlockThenText", std::string(kBlockA) + "trailing words\n"},
                    PemFailCase{"BlockThenBrokenBlock",
                                std::string(kBlockA) + "-----BEGIN X-----\n!!\n-----END X-----\n"},
                    PemFailCase{"Unterminated", "-----BEGIN X-----\naGk=\n"}),
    [](const testing::TestParamInfo<PemFailCase>& info) { return info.param.name; });

TEST(BuiltinDocumentationTest, ExactTexts) {
  EXPECT_EQ(Get("pem_blocks")->Documentation(),
            "Parses one or more PEM-encoded blocks and returns their canonical PEM "
            "representation.");
  EXPECT_EQ(Get("lowercase")->Documentation(),
            "Converts all characters in the string to lowercase.");
  EXPECT_EQ(Get("trim_left")->Documentation(),
            "Removes all leading whitespace characters (spaces, tabs, newlines, etc.) from the "
            "string.");
  EXPECT_EQ(Get("trim_right")->Documentation(),
            "Removes all trailing whitespace characters (spaces, tabs, newlines, etc.) from the "
            "string.");
}

}  // namespace
}  // namespace conversion::normalizers
