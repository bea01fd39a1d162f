#include "conversion/normalizers/normalizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace conversion::normalizers {
namespace {

using testing::ElementsAre;

NormalizerPtr Append(std::string name, std::string suffix) {
  return NewNormalizerFromFunc(name, "appends " + suffix, [suffix](std::string_view text) {
    return Normalized{std::string(text) + suffix, {}};
  });
}

NormalizerPtr Report(std::string name, Severity severity, std::string suffix) {
  return NewNormalizerFromFunc(name, "reports", [=](std::string_view text) {
    return Normalized{std::string(text) + suffix, {Diagnostic{severity, name, "detail"}}};
  });
}

TEST(NormalizerTest, FromFuncKeepsNameDocumentationAndResult) {
  const NormalizerPtr n = Append("bang", "!");
  EXPECT_EQ(n->Name(), "bang");
  EXPECT_EQ(n->Documentation(), "appends !");
  EXPECT_EQ(n->Normalize("hi").text, "hi!");
}

TEST(NormalizerTest, CompositionRunsMembersInOrderOnEachOutput) {
  const NormalizerPtr n = NewComposition("both", {Append("a", "A"), Append("b", "B")});
  EXPECT_EQ(n->Name(), "both");
  EXPECT_EQ(n->Normalize("x").text, "xAB");
  EXPECT_EQ(n->Documentation(),
            "Applies the following normalization rules in order:\n"
            "- a: appends A\n"
            "- b: appends B\n");
}

TEST(NormalizerTest, CompositionGathersWarningsAndGoesOn) {
  const NormalizerPtr n = NewComposition(
      "c", {Report("w1", Severity::kWarning, "1"), Report("w2", Severity::kWarning, "2")});
  const Normalized out = n->Normalize("x");
  EXPECT_EQ(out.text, "x12");
  EXPECT_THAT(out.diagnostics, ElementsAre(Diagnostic{Severity::kWarning, "w1", "detail"},
                                           Diagnostic{Severity::kWarning, "w2", "detail"}));
  EXPECT_FALSE(HasError(out.diagnostics));
}

TEST(NormalizerTest, CompositionStopsAtFirstErrorWithEmptyText) {
  bool third_ran = false;
  const NormalizerPtr third = NewNormalizerFromFunc("t", "", [&](std::string_view text) {
    third_ran = true;
    return Normalized{std::string(text), {}};
  });
  const NormalizerPtr n = NewComposition(
      "c", {Report("w", Severity::kWarning, "1"), Report("e", Severity::kError, "2"), third});
  const Normalized out = n->Normalize("x");
  EXPECT_EQ(out.text, "");
  EXPECT_THAT(out.diagnostics, ElementsAre(Diagnostic{Severity::kWarning, "w", "detail"},
                                           Diagnostic{Severity::kError, "e", "detail"}));
  EXPECT_TRUE(HasError(out.diagnostics));
  EXPECT_FALSE(third_ran);
}

TEST(NormalizerTest, EmptyCompositionReturnsInput) {
  const NormalizerPtr n = NewComposition("none", {});
  EXPECT_EQ(n->Normalize(" x ").text, " x ");
  EXPECT_EQ(n->Documentation(), "Applies the following normalization rules in order:\n");
}

}  // namespace
}  // namespace conversion::normalizers
