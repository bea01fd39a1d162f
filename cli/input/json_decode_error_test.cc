#include "cli/input/json_decode_error.h"

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <string>

#include "base/json_check.h"
#include "cli/output/testdata/io_fixture.pb.h"

namespace quorix::cli::io {
namespace {

// The reader's own errors about documents it refuses, read back and placed: each case
// names the text its offset must point at (the first occurrence after `after`).
TEST(JsonDecodeErrorTest, PlacesTheReadersErrors) {
  const struct {
    std::string doc;
    std::string path;
    std::optional<std::string> unknown;
    std::string at;     // the text at the offset
    std::string after;  // the occurrence after this text
  } cases[] = {
      {R"({"nope": 1})", "", "nope", R"("nope")", ""},
      {R"({"inner": {"name": "a", "nmae": "x"}})", "inner", "nmae", R"("nmae")", ""},
      {R"({"inner": {"bad\u001b[31mfield": 1}})", "inner", "bad\x1b[31mfield", "\"bad", ""},
      {R"({"i64": "abc"})", "i64", std::nullopt, R"("abc")", ""},
      {R"({"inners": [{"count": 1}, {"count": "x"}]})", "inners[1].count", std::nullopt, R"("x")",
       ""},
      {R"({"bigNumbers": [1, "x"]})", "big_numbers[1]", std::nullopt, R"("x")", ""},
      {R"({"labels": {"a": "b", "c": 1}})", "labels[1].value", std::nullopt, "1", R"("c")"},
      {R"({"byNumber": {"1": {"name": "a"}, "2": {"nmae": "b"}}})", "by_number[1].value", "nmae",
       R"("nmae")", ""},
      {"{\n  \"inner\": [1]\n}", "inner", std::nullopt, "[1]", ""},
      {R"([1])", "", std::nullopt, "[1]", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CheckJson(c.doc), std::nullopt) << c.doc;
    quorix::cli::iotest::Everything message;
    const auto status = google::protobuf::util::JsonStringToMessage(c.doc, &message);
    ASSERT_FALSE(status.ok()) << c.doc;
    const std::string said = std::string(status.message());
    const JsonDecodeError error = ParseJsonDecodeError(c.doc, *message.GetDescriptor(), said);
    EXPECT_EQ(error.path, c.path) << said;
    EXPECT_EQ(error.unknown_field, c.unknown) << said;
    if (!c.unknown) EXPECT_FALSE(error.problem.empty()) << said;
    ASSERT_TRUE(error.offset.has_value()) << said;
    EXPECT_EQ(*error.offset, c.doc.find(c.at, c.doc.find(c.after))) << said;
  }
}

// A message that is not of the reader's forms, or a path the document does not have, is
// kept whole, unplaced.
TEST(JsonDecodeErrorTest, KeepsWhatItCannotPlace) {
  quorix::cli::iotest::Everything message;
  const auto& type = *message.GetDescriptor();
  JsonDecodeError error = ParseJsonDecodeError(R"({"a": 1})", type, "Unexpected end of string");
  EXPECT_EQ(error.problem, "Unexpected end of string");
  EXPECT_EQ(error.offset, std::nullopt);
  error = ParseJsonDecodeError(R"({"a": 1})", type, "(inner.name): invalid value 1");
  EXPECT_EQ(error.path, "inner.name");
  EXPECT_EQ(error.problem, "invalid value 1");
  EXPECT_EQ(error.offset, std::nullopt);
}

}  // namespace
}  // namespace quorix::cli::io
