#include "cli/output/output_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::io {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string MaskText(const OutputFormat& f) {
  if (f.Mask() == nullptr) return "<none>";
  return f.Mask()->Marshal().value_or("<unprintable>");
}

TEST(OutputFormatTest, StartsAsYaml) {
  OutputFormat f;
  EXPECT_EQ(f.Kind(), "yaml");
  EXPECT_EQ(f.String(), "yaml");
  EXPECT_EQ(f.Type(), "string");
  EXPECT_EQ(f.Mask(), nullptr);
  EXPECT_EQ(f.JSONPath(), nullptr);
}

TEST(OutputFormatTest, KindsAndMasks) {
  struct Case {
    std::string_view text;
    std::string_view kind;
    std::string_view mask;
  };
  const Case cases[] = {
      {"json", "json", "<none>"},
      {"text", "text", "<none>"},
      {"yaml", "yaml", "<none>"},
      {"terraform", "terraform", "<none>"},
      {"table", "table", "<none>"},
      {"table(id, spec.size_bytes)", "table", "id,spec.size_bytes"},
      {"table (metadata.(id,name))", "table", "metadata.(id,name)"},
      {"table()", "table", ""},
  };
  for (const Case& c : cases) {
    OutputFormat f;
    ASSERT_THAT(f.Set(c.text), IsOk()) << c.text;
    EXPECT_EQ(f.Kind(), c.kind) << c.text;
    EXPECT_EQ(f.String(), c.text);
    EXPECT_EQ(MaskText(f), c.mask) << c.text;
  }
}

TEST(OutputFormatTest, RejectedTexts) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"TABLE", "unknown format: TABLE"},
      {"YAML", "unknown format: YAML"},
      {"xml", "unknown format: xml"},
      {"", "unknown format: "},
      {"tablex", "invalid query format: x"},
      {"table[id]", "invalid query format: [id]"},
      {"table(", "invalid query format: ("},
      {"jsonpath=", "invalid jsonpath format: jsonpath="},
      {"jsonpath.id", "invalid jsonpath format: jsonpath.id"},
  };
  for (const Case& c : cases) {
    OutputFormat f;
    EXPECT_THAT(f.Set(c.text), IsErrorWithMessage(std::string(c.error))) << c.text;
  }
  OutputFormat f;
  EXPECT_THAT(f.Set("table(a-b)"), IsErrorWithMessage(HasSubstr("unexpected symbol")));
  EXPECT_THAT(f.Set("jsonpath={.a"),
              IsErrorWithMessage("failed to parse jsonpath: unclosed action"));
  EXPECT_EQ(f.Kind(), "jsonpath");
  EXPECT_EQ(f.JSONPath(), nullptr);
}

std::string RunTemplate(const OutputFormat& f, std::string_view json) {
  std::string out;
  Status s = f.JSONPath()->Execute(nlohmann::json::parse(json), &out);
  return s ? out : "error: " + s.error().Message();
}

TEST(OutputFormatTest, JsonPathExpressions) {
  OutputFormat f;
  ASSERT_THAT(f.Set("jsonpath"), IsOk());
  EXPECT_EQ(f.Kind(), "jsonpath");
  EXPECT_EQ(f.JSONPath(), nullptr);

  ASSERT_THAT(f.Set("jsonpath=.metadata.id"), IsOk());
  EXPECT_EQ(f.JSONPath()->Text(), "{.metadata.id}");
  EXPECT_EQ(RunTemplate(f, R"({"metadata": {"id": "x"}})"), "x");

  ASSERT_THAT(f.Set("jsonpath={.id}"), IsOk());
  EXPECT_EQ(f.JSONPath()->Text(), "{.id}");

  ASSERT_THAT(f.Set("jsonpath = .id"), IsOk());
  EXPECT_EQ(f.JSONPath()->Text(), "{ .id}");
  EXPECT_EQ(RunTemplate(f, R"({"id": 7})"), "7");

  ASSERT_THAT(f.Set("jsonpath=id: {.id}"), IsOk());
  EXPECT_EQ(f.JSONPath()->Text(), "id: {.id}");
}

TEST(OutputFormatTest, LaterKindsKeepEarlierMask) {
  OutputFormat f;
  ASSERT_THAT(f.Set("table(id)"), IsOk());
  ASSERT_THAT(f.Set("yaml"), IsOk());
  EXPECT_EQ(f.Kind(), "yaml");
  EXPECT_EQ(MaskText(f), "id");
  EXPECT_THAT(f.Set("bogus"), IsErrorWithMessage("unknown format: bogus"));
  EXPECT_EQ(f.Kind(), "yaml");
  EXPECT_EQ(f.String(), "yaml");
}

TEST(OutputFormatTest, KnownNames) {
  EXPECT_EQ(OutputFormat::PossibleValues(), "yaml|json|jsonpath|table|text|terraform");
  EXPECT_THAT(OutputFormat::PossibleValuesSet(),
              ElementsAre("yaml", "json", "jsonpath", "table", "text", "terraform"));
  EXPECT_TRUE(OutputFormat::IsKnown("table"));
  EXPECT_FALSE(OutputFormat::IsKnown("table(id)"));
  EXPECT_FALSE(OutputFormat::IsKnown("Json"));
  EXPECT_EQ(OutputFormatUsage(),
            "Output format. Supported values: yaml|json|jsonpath|table|text|terraform.");
}

// The format of a run whose flags were never parsed stays "yaml" whatever a value bound
// to --format is set to.
TEST(OutputFormatTest, DefaultIsApartFromTheBoundValue) {
  OutputFormat bound;
  EXPECT_EQ(bound.Kind(), "yaml");
  ASSERT_THAT(bound.Set("table(id)"), IsOk());
  EXPECT_NE(&OutputFormat::Default(), &bound);
  EXPECT_EQ(&OutputFormat::Default(), &OutputFormat::Default());
  EXPECT_EQ(OutputFormat::Default().Kind(), "yaml");
  EXPECT_EQ(OutputFormat::Default().Mask(), nullptr);
}

TEST(OutputFormatTest, TerraformRefusal) {
  OutputFormat f;
  EXPECT_THAT(RefuseTerraformFormat(f), IsOk());
  ASSERT_THAT(f.Set("terraform"), IsOk());
  const Status s = RefuseTerraformFormat(f);
  EXPECT_THAT(s, IsErrorWithMessage("terraform format is not supported for this command"));
  EXPECT_THAT(s, IsErrorKind<errors::BadInputError>());
}

}  // namespace
}  // namespace quorix::cli::io
