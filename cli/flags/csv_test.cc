#include "cli/flags/csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::flags {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ReadCsvRecordTest, Fields) {
  const struct {
    std::string_view text;
    std::vector<std::string> want;
  } cases[] = {
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",", {"", ""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"a=1,2\",b=3", {"a=1,2", "b=3"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {" a , b ", {" a ", " b "}},
      {"a,b\nc,d", {"a", "b"}},  // only the first record
      {"a\r\nb", {"a"}},
      {"\n\na", {"a"}},  // leading empty lines skipped
      {"\"line\nbreak\",x", {"line\nbreak", "x"}},
      {"\"crlf\r\ninside\"", {"crlf\ninside"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ReadCsvRecord(c.text);
    ASSERT_THAT(got, IsOk());
    EXPECT_EQ(*got, c.want);
  }
  EXPECT_THAT(*ReadCsvRecord(""), IsEmpty());
  EXPECT_THAT(*ReadCsvRecord("\n"), IsEmpty());
}

TEST(ReadCsvRecordTest, Errors) {
  EXPECT_THAT(ReadCsvRecord("a\"b"),
              IsErrorWithMessage("parse error on line 1, column 2: bare \" in non-quoted field"));
  EXPECT_THAT(ReadCsvRecord("\"abc"),
              IsErrorWithMessage(
                  "parse error on line 1, column 5: extraneous or missing \" in quoted-field"));
  EXPECT_THAT(ReadCsvRecord("\"a\"b"),
              IsErrorWithMessage(
                  "parse error on line 1, column 4: extraneous or missing \" in quoted-field"));
  EXPECT_THAT(ReadCsvRecord("\n\"a\nb\"x"),
              IsErrorWithMessage(
                  "parse error on line 3, column 3: extraneous or missing \" in quoted-field"));
}

TEST(WriteCsvRecordTest, QuotesWhereNeeded) {
  const struct {
    std::vector<std::string> fields;
    std::string_view want;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a,b"},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{" lead"}, "\" lead\""},
      {{"\tlead"}, "\"\tlead\""},
      {{"trail "}, "trail "},
      {{"x\ny"}, "\"x\ny\""},
      {{"x\ry"}, "\"x\ry\""},
      {{"", "b"}, ",b"},
      {{"a=1,2", "b=3"}, "\"a=1,2\",b=3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteCsvRecord(c.fields), c.want);
  }
}

TEST(CsvTest, RoundTrip) {
  const std::vector<std::string> fields = {"plain",  "with,comma", "\"quoted\"",
                                           " space", "",           "multi\nline"};
  auto back = ReadCsvRecord(WriteCsvRecord(fields));
  ASSERT_THAT(back, IsOk());
  EXPECT_EQ(*back, fields);
}

}  // namespace
}  // namespace quorix::cli::flags
