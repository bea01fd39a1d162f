#include "cli/commands/ai/values/ini.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

TEST(ParseIniTest, ReadsSectionsKeysAndSubKeys) {
  constexpr std::string_view kText =
      "# shared settings\n"
      "; another comment\n"
      "\n"
      "[default]\r\n"
      "Region = eu-north-1  \r\n"
      "aws_secret_access_key=abc#def;ghi=\n"
      "[ profile dev ]\n"
      "s3 =\n"
      "  endpoint_url = https://storage.example\n"
      "\tAddressing_Style = path\n"
      "note = first\n"
      "  second line\n"
      "[default]\n"
      "region = us-east-1\n"
      "output = json";
  auto file = ParseIni(kText, "config");
  ASSERT_THAT(file, IsOk());
  ASSERT_EQ(file->sections.size(), 2u);
  EXPECT_EQ(file->sections[0].name, "default");
  EXPECT_EQ(file->sections[0].values, (Values{{"aws_secret_access_key", "abc#def;ghi="},
                                              {"output", "json"},
                                              {"region", "us-east-1"}}))
      << "a repeated section is merged, later keys winning; # and ; inside values stay";
  const IniSection* dev = file->Find("profile dev");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->values, (Values{{"s3", ""},
                                 {"s3.endpoint_url", "https://storage.example"},
                                 {"s3.addressing_style", "path"},
                                 {"note", "first\nsecond line"}}));
  EXPECT_EQ(dev->Get("s3.endpoint_url"), "https://storage.example");
  EXPECT_EQ(dev->Get("absent"), "");
  EXPECT_EQ(file->Find("dev"), nullptr);
  EXPECT_THAT(ParseIni("", "empty"), IsOk());
}

TEST(ParseIniTest, NamesTheFileAndLineOfAnError) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"region = x\n", "f:1: expected a [section] before the first key"},
      {"[default]\nregion\n", "f:2: expected key = value"},
      {"[default]\n\n# c\n= x\n", "f:4: expected a key before ="},
      {"[default\n", "f:1: expected ] at the end of a section name"},
      {"[default]\ns3 =\n  no equals\n", "f:3: expected key = value"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(ParseIni(c.text, "f"), IsErrorWithMessage(c.message)) << c.text;
}

}  // namespace
}  // namespace quorix::cli::ai
