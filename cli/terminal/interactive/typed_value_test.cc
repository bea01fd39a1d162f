#include "cli/terminal/interactive/typed_value.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/testdata/input_fixture.pb.h"

namespace quorix::cli::interactive {
namespace {

using ::quorix::cli::inputtest::Scalars;
using ::testing::HasSubstr;

const google::protobuf::FieldDescriptor& F(std::string_view name) {
  const auto* f = Scalars::descriptor()->FindFieldByName(std::string(name));
  if (f == nullptr) std::abort();
  return *f;
}

Status Check(std::string_view field, std::string_view text, bool allow_empty = false) {
  return ValidateFunc(F(field), allow_empty)(text);
}

MATCHER_P2(IsParseError, type, value,
           "is a ParseError {" + std::string(type) + ", " + value + "}") {
  const Error* e = arg.has_value() ? nullptr : &arg.error();
  if (e == nullptr) {
    *result_listener << "is OK";
    return false;
  }
  const ParseError* p = e->As<ParseError>();
  if (p == nullptr) {
    *result_listener << "error without ParseError: " << e->Message();
    return false;
  }
  *result_listener << "ParseError {" << p->type << ", " << p->value << "}";
  return p->type == type && p->value == value &&
         e->Message() == "could not parse " + std::string(type) + " value: " + std::string(value);
}

struct Case {
  std::string field;
  std::string text;
  bool ok;
};

TEST(ValidateTest, NumbersAndBooleans) {
  const Case cases[] = {
      {"i32", "2147483647", true},
      {"i32", "-2147483648", true},
      {"i32", "2147483648", false},
      {"i32", " 5", false},
      {"i32", "5 ", false},
      {"i32", "+5", true},
      {"si32", "-7", true},
      {"sfx32", "1x", false},
      {"u32", "4294967295", true},
      {"u32", "4294967296", false},
      {"u64", "+1", false},
      {"u64", "-1", false},
      {"u64", "18446744073709551615", true},
      {"fx64", "0", true},
      {"i64", "+9223372036854775807", true},
      {"i64", "-1", true},
      {"i64", "9223372036854775808", false},
      {"i64", "", false},
      {"d", "1.5", true},
      {"d", "-1e300", true},
      {"d", "1e400", false},
      {"d", "0x1p-2", true},
      {"d", "0x10", false},
      {"d", "inf", true},
      {"d", "-Infinity", true},
      {"d", "NaN", true},
      {"d", "nan(1)", false},
      {"d", " 1", false},
      {"d", "1,5", false},
      {"d", ".5", true},
      {"f", "3.4e38", true},
      {"f", "1e39", false},
      {"f", "1e-50", true},
      {"b", "true", true},
      {"b", "T", true},
      {"b", "False", true},
      {"b", "1", true},
      {"b", "yes", false},
      {"b", "TRUE ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.field, c.text).has_value(), c.ok) << c.field << " " << c.text;
  }
  EXPECT_THAT(Check("i32", "2147483648"), IsParseError("int32", "2147483648"));
  EXPECT_THAT(Check("sfx64", "x"), IsParseError("sfixed64", "x"));
  EXPECT_THAT(Check("b", "yes"), IsParseError("bool", "yes"));
}

TEST(ValidateTest, MessagesEnteredAsText) {
  EXPECT_THAT(Check("at", "2024-01-02T03:04:05Z"), IsOk());
  EXPECT_THAT(Check("at", "2024-01-02"), IsParseError("timestamp", "2024-01-02"));
  EXPECT_THAT(Check("wait", "2m30s"), IsOk());
  EXPECT_THAT(Check("wait", "2x"), IsParseError("duration", "2x"));
  const std::string any =
      R"({"@type": "type.googleapis.com/quorix.cli.inputtest.Disk", "name": "d"})";
  EXPECT_THAT(Check("extra", any), IsOk());
  const std::string unknown_type = R"({"@type": "type.googleapis.com/no.such.Type"})";
  EXPECT_THAT(Check("extra", unknown_type), IsParseError("protobuf.Any", unknown_type));
  const std::string unknown_member =
      R"({"@type": "type.googleapis.com/quorix.cli.inputtest.Disk", "colour": "red"})";
  EXPECT_THAT(Check("extra", unknown_member), IsParseError("protobuf.Any", unknown_member));
  EXPECT_THAT(Check("flag_like", "true"), IsOk());
  EXPECT_THAT(Check("flag_like", "yes"), IsParseError("bool", "yes"));
  // Kinds asked otherwise pass anything.
  EXPECT_THAT(Check("tier", "whatever"), IsOk());
  EXPECT_THAT(Check("nested", "whatever"), IsOk());
}

TEST(ValidateTest, EmptyTexts) {
  EXPECT_THAT(Check("required_s", ""), IsParseError("string", "empty string"));
  EXPECT_THAT(Check("by", ""), IsParseError("bytes", "empty string"));
  EXPECT_THAT(Check("required_s", "", /*allow_empty=*/true), IsOk());
  EXPECT_THAT(Check("i32", "", /*allow_empty=*/true), IsOk());
  // A list of strings takes empty pieces; a required one therefore takes the empty answer.
  EXPECT_THAT(Check("strs", "a,,b"), IsOk());
  EXPECT_THAT(Check("required_strs", ""), IsOk());
  EXPECT_THAT(Check("i64s", "1,,2"), IsParseError("int64", ""));
  EXPECT_THAT(Check("required_i64s", ""), IsParseError("int64", ""));
  // List pieces are trimmed, single values are not.
  EXPECT_THAT(Check("i32s", " 5, 6 "), IsOk());
  EXPECT_THAT(Check("bools", "true, F, 0"), IsOk());
}

TEST(ValidateTest, Maps) {
  EXPECT_THAT(Check("labels", "a=x, b="), IsOk());
  EXPECT_THAT(Check("labels", "a"),
              IsErrorWithMessage("could not find `=` to separate key and value: a"));
  EXPECT_THAT(Check("labels", "a=1, b"),
              IsErrorWithMessage("could not find `=` to separate key and value: b"));
  EXPECT_THAT(Check("sizes", "a=1, b=x"), IsParseError("int64", "x"));
  EXPECT_THAT(Check("sizes", "a="), IsParseError("int64", ""));
  EXPECT_THAT(Check("by_number", "x=1"), IsParseError("int32", "x"));
  EXPECT_THAT(Check("by_number", "7 =1"), IsParseError("int32", "7 "));  // not trimmed at "="
}

class FileAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorix-typed-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "data.txt") << "1,2,x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FileAnswerTest, TheFileMustExistAndNotBeADirectory) {
  const std::string file = "file:" + (dir_ / "data.txt").string();
  EXPECT_THAT(Check("s", file), IsOk());
  EXPECT_THAT(Check("s", "file:" + (dir_ / "none").string()),
              IsParseError("string", "no such file"));
  EXPECT_THAT(Check("s", "file: " + dir_.string()),
              IsParseError("string", "directory is not allowed"));
  EXPECT_THAT(Check("by", "file:" + dir_.string()),
              IsParseError("bytes", "directory is not allowed"));
  EXPECT_THAT(Check("s", "fil"), IsOk());
  // The contents are not validated: the conversion can still fail.
  EXPECT_THAT(Check("i64s", file), IsParseError("int64", file));
}

TEST_F(FileAnswerTest, APathThatCannotBeExaminedIsRefused) {
  // A loop of symbolic links exists but cannot be looked at (as any user, root included).
  std::filesystem::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
  std::filesystem::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
  const Status s = CheckIfFileAndExists("file:" + (dir_ / "loop-a").string(), "string");
  EXPECT_THAT(s, IsErrorKind<ParseError>());
  EXPECT_THAT(s,
              IsErrorWithMessage(HasSubstr("could not parse string value: cannot examine file: ")));
  // A file used as a directory on the way is just missing.
  EXPECT_THAT(CheckIfFileAndExists("file:" + (dir_ / "data.txt" / "x").string(), "string"),
              IsParseError("string", "no such file"));
}

TEST(ParseToValueTest, ListsReplaceTheirContent) {
  Scalars m;
  m.add_bools(true);
  ASSERT_THAT(ParseToValue(F("bools"), "true, F, 0", &m), IsOk());
  EXPECT_THAT(m.bools(), ::testing::ElementsAre(true, false, false));
  ASSERT_THAT(ParseToValue(F("strs"), "a,,b", &m), IsOk());
  EXPECT_THAT(m.strs(), ::testing::ElementsAre("a", "", "b"));
  // A failure keeps what was converted before it.
  EXPECT_THAT(ParseToValue(F("i64s"), "1, 2, x", &m), IsParseError("int64", "x"));
  EXPECT_THAT(m.i64s(), ::testing::ElementsAre(1, 2));
  EXPECT_THAT(ParseToValue(F("bools"), "yes", &m), IsParseError("bool", "yes"));
}

TEST(ParseToValueTest, MapsReplaceTheirContentAndTheLastKeyWins) {
  Scalars m;
  (*m.mutable_labels())["old"] = "gone";
  ASSERT_THAT(ParseToValue(F("labels"), "a=x, b=", &m), IsOk());
  EXPECT_EQ(m.labels().size(), 2u);
  EXPECT_EQ(m.labels().at("a"), "x");
  EXPECT_EQ(m.labels().at("b"), "");
  ASSERT_THAT(ParseToValue(F("sizes"), "a=1,a=2", &m), IsOk());
  EXPECT_EQ(m.sizes().size(), 1u);
  EXPECT_EQ(m.sizes().at("a"), 2);
  const Result<bool> missing = ParseToValue(F("labels"), "a", &m);
  EXPECT_THAT(missing, IsErrorWithMessage("could not find `=` to separate key and value: a"));
  EXPECT_THAT(missing, IsErrorKind<errors::BadInputError>());
  ASSERT_THAT(ParseToValue(F("by_number"), "7=seven", &m), IsOk());
  EXPECT_EQ(m.by_number().at(7), "seven");
}

TEST(ParseToValueTest, SingleValues) {
  Scalars m;
  ASSERT_THAT(ParseToValue(F("by"), "hello", &m), IsOk());
  EXPECT_EQ(m.by(), "hello");
  ASSERT_THAT(ParseToValue(F("s"), " spaced ", &m), IsOk());
  EXPECT_EQ(m.s(), " spaced ");
  ASSERT_THAT(ParseToValue(F("at"), "2024-01-02T03:04:05.5+02:00", &m), IsOk());
  EXPECT_EQ(m.at().seconds(), 1704157445);
  EXPECT_EQ(m.at().nanos(), 500000000);
  ASSERT_THAT(ParseToValue(F("wait"), "-1.5s", &m), IsOk());
  EXPECT_EQ(m.wait().seconds(), -1);
  EXPECT_EQ(m.wait().nanos(), -500000000);
  ASSERT_THAT(ParseToValue(
                  F("extra"),
                  R"({"@type": "type.googleapis.com/quorix.cli.inputtest.Disk", "name": "d"})", &m),
              IsOk());
  EXPECT_EQ(m.extra().type_url(), "type.googleapis.com/quorix.cli.inputtest.Disk");
  ASSERT_THAT(ParseToValue(F("u64"), "18446744073709551615", &m), IsOk());
  EXPECT_EQ(m.u64(), UINT64_MAX);
}

TEST(ParseToValueTest, AMeaningfulEmptyMessageIsABoolean) {
  Scalars m;
  EXPECT_EQ(ParseToValue(F("flag_like"), "true", &m), true);
  EXPECT_TRUE(m.has_flag_like());
  EXPECT_EQ(ParseToValue(F("flag_like"), "false", &m), false);  // nothing set...
  EXPECT_TRUE(m.has_flag_like());                               // ...so it stays
}

TEST(ParseToValueTest, KindsThatAreNotTextAreInternalErrors) {
  Scalars m;
  const Result<bool> e = ParseToValue(F("tier"), "STANDARD", &m);
  EXPECT_THAT(e, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(e, IsErrorWithMessage("[bug] failed to parse input: unexpected enum kind for "
                                    "quorix.cli.inputtest.Scalars.tier"));
  EXPECT_THAT(
      ParseToValue(F("nested"), "x", &m),
      IsErrorWithMessage("[bug] failed to parse input: unexpected message type "
                         "quorix.cli.inputtest.Scalars for quorix.cli.inputtest.Scalars.nested"));
}

TEST(FieldValueTextTest, TheDefaultTextConvertsBackToTheSameValue) {
  Scalars m;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(R"(
      d: 0.1 f: 1.5 i64: -3 u64: 18446744073709551615 i32: 7 b: true s: "text" by: "raw"
      at { seconds: 1704157445 nanos: 120000000 } wait { seconds: -90 nanos: -250000000 }
      extra { [type.googleapis.com/quorix.cli.inputtest.Disk] { name: "d" size_gibibytes: 4 } }
      flag_like {}
      i32s: [1, -2] strs: ["a", ""] bools: [true, false] ds: [1e300, -0.5]
      ats { seconds: 0 } ats { seconds: 60 nanos: 1 }
      labels { key: "b" value: "2" } labels { key: "a" value: "" }
      sizes { key: "x" value: 9 } by_number { key: -1 value: "m" })",
                                                            &m));
  EXPECT_EQ(FieldValueText(m, F("labels")), "a=,b=2");  // entries sorted by key
  EXPECT_EQ(FieldValueText(m, F("d")), "0.1");
  EXPECT_EQ(FieldValueText(m, F("flag_like")), "true");
  Scalars back;
  for (const char* name : {"d",     "f",  "i64",  "u64",    "i32",       "b",        "s",
                           "by",    "at", "wait", "extra",  "flag_like", "i32s",     "strs",
                           "bools", "ds", "ats",  "labels", "sizes",     "by_number"}) {
    const std::string text = FieldValueText(m, F(name));
    ASSERT_THAT(ValidateFunc(F(name), false)(text), IsOk()) << name << ": " << text;
    ASSERT_THAT(ParseToValue(F(name), text, &back), IsOk()) << name << ": " << text;
  }
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(m, back))
      << m.DebugString() << "\n---\n"
      << back.DebugString();
  // Not populated: empty.
  EXPECT_EQ(FieldValueText(Scalars(), F("i32")), "");
  EXPECT_EQ(FieldValueText(Scalars(), F("labels")), "");
}

TEST(InputStringForFieldTest, TheValidatorKeepsThePromptOpen) {
  Command cmd("create");
  std::istringstream in(
      "abc\r\x15 42\r\x15"
      "42\r");
  std::ostringstream out;
  cmd.SetIn(&in);
  cmd.SetOut(&out);
  testing_tree::StepRun run(cmd, testing_tree::RootContext(cmd.TreeContext()));
  EXPECT_EQ(InputStringForField(run.run, "i32 (int32)", "", F("i32")), "42");
  EXPECT_THAT(out.str(), HasSubstr(">> could not parse int32 value: abc\n"));
  EXPECT_THAT(out.str(), HasSubstr(">> could not parse int32 value:  42\n"));
}

TEST(InputStringForFieldTest, RequiredFieldsRefuseTheEmptyLine) {
  Command cmd("create");
  std::ostringstream out;
  cmd.SetOut(&out);
  testing_tree::StepRun run(cmd, testing_tree::RootContext(cmd.TreeContext()));
  std::istringstream required("\r");
  cmd.SetIn(&required);
  EXPECT_THAT(InputStringForField(run.run, "required-s (required) (string)", "", F("required_s")),
              IsErrorKind<PromptEndOfInput>());
  EXPECT_THAT(out.str(), HasSubstr(">> could not parse string value: empty string"));
  std::istringstream plain("\r");
  cmd.SetIn(&plain);
  EXPECT_EQ(InputStringForField(run.run, "s (string)", "", F("s")), "");
  std::istringstream kept("\r");
  cmd.SetIn(&kept);
  EXPECT_EQ(InputStringForField(run.run, "s (string)", "line one\nline two", F("s")),
            "line one\nline two");
}

TEST(KindNameTest, Names) {
  EXPECT_EQ(KindName(F("at")), "timestamp");
  EXPECT_EQ(KindName(F("wait")), "duration");
  EXPECT_EQ(KindName(F("extra")), "protobuf.Any");
  EXPECT_EQ(KindName(F("flag_like")), "message");
  EXPECT_EQ(KindName(F("sfx32")), "sfixed32");
  EXPECT_EQ(KindName(F("by")), "bytes");
}

}  // namespace
}  // namespace quorix::cli::interactive
