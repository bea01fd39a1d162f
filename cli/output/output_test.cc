#include "cli/output/output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/output/testing/test_messages.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Everything;
using quorix::cli::iotest::Inner;
using ::testing::HasSubstr;

io::OutputFormat Format(std::string_view text) {
  io::OutputFormat f;
  EXPECT_THAT(f.Set(text), IsOk()) << text;
  return f;
}

constexpr std::string_view kFullEverythingYAML = R"(text: a <b> & "c"
i32: -7
i64: "-9007199254740993"
u32: 4000000000
u64: "18446744073709551615"
s32: -1
s64: "5"
f32: 7
f64: "8"
sf32: -9
sf64: "-10"
flt: 0.1
dbl: 1e+21
flag: true
raw: AAH+/w==
color: DARK_BLUE
maybe: ""
tags:
  - x
  - "yes"
big_numbers:
  - "1"
  - "-2"
colors:
  - RED
  - 42
inners:
  - name: first
  - count: 2
labels:
  a: "1"
  b: "2"
by_number:
  "-1":
    count: 1
  "10":
    name: ten
by_flag:
  "false": f
  "true": t
inner:
  name: in
choice_text: picked
at: "2024-05-01T10:00:00.500Z"
took: -1.000500s
any:
  '@type': type.googleapis.com/quorix.cli.iotest.Inner
  name: packed
doc:
  l:
    - true
  "n": 1.5
  s: t
  z: null
value: 3
list:
  - v
wrapped_i64: "64"
wrapped_text: ""
wrapped_flag: false
paths: spec.sizeBytes,metadata
nothing: {}
tree:
  value: root
  child:
    value: leaf
times:
  - "1970-01-01T00:00:00Z"
  - "1970-01-02T00:00:00Z"
ratios:
  - 0.25
  - -3
weights:
  - 0.1
blobs:
  - aGk=
)";

TEST(MarshalOutputTest, YamlOfEveryFieldKind) {
  EXPECT_EQ(MarshalOutput(testmsg::FullEverything(), false, Format("yaml")).value(),
            kFullEverythingYAML);
}

TEST(MarshalOutputTest, MessageKinds) {
  Inner m;
  m.set_name("a&b");
  m.set_count(3);
  EXPECT_EQ(MarshalOutput(m, false, Format("json")).value(),
            "{\n  \"name\": \"a\\u0026b\",\n  \"count\": 3\n}");
  EXPECT_EQ(MarshalOutput(m, false, Format("yaml")).value(), "name: a&b\ncount: 3\n");
  EXPECT_EQ(MarshalOutput(m, false, Format("text")).value(), "name: \"a&b\" count: 3");
  EXPECT_EQ(MarshalOutput(m, false, Format("jsonpath")).value(), "");
  EXPECT_EQ(MarshalOutput(m, false, Format("jsonpath={.name}:{.count}")).value(), "a&b:3");
  EXPECT_EQ(MarshalOutput(Inner(), true, Format("jsonpath={.count}")).value(), "0");
  EXPECT_EQ(MarshalOutput(Inner(), false, Format("json")).value(), "{}");
  EXPECT_EQ(MarshalOutput(Inner(), true, Format("json")).value(),
            "{\n  \"name\": \"\",\n  \"count\": 0\n}");
  EXPECT_THAT(MarshalOutput(m, false, Format("table(name)")).value(), HasSubstr("│ NAME │"));
  EXPECT_EQ(MarshalOutput(m, false, Format("table")).value(),
            "");  // no metadata: no default column
}

// A service's texts may hold a terminal's controls (a window-title write, a screen clear):
// the kinds a person reads show them as text, JSON and YAML escape them as their syntax
// does, and JSONPath keeps them raw for a pipe, escaping them only for a terminal.
TEST(MarshalOutputTest, ControlsFromTheServiceReachNoTerminalAsTheyAre) {
  const std::string name = "t\x1b]0;T\ax\x1b[2Jy\x7f\u0085z";
  const std::string shown = R"(t\x1b]0;T\ax\x1b[2Jy\x7f\u0085z)";
  quorix::cli::iotest::Resource resource = testmsg::SampleResource("disk-1", name);
  (*resource.mutable_metadata()->mutable_labels())["k\x1b[31m"] = "v\x9b";  // not UTF-8
  const auto raw_controls = [](const std::string& text) {
    return text.find_first_of("\x1b\a\x7f") != std::string::npos ||
           text.find("\u0085") != std::string::npos || text.find('\x9b') != std::string::npos;
  };
  const std::string table = MarshalOutput(resource, false, Format("table")).value();
  EXPECT_FALSE(raw_controls(table)) << table;
  EXPECT_THAT(table, HasSubstr(shown));
  EXPECT_THAT(table, HasSubstr("\"k\\u001b[31m\": \"v\uFFFD\""));  // JSON within the cell
  const std::string text = MarshalOutput(resource, false, Format("text")).value();
  EXPECT_FALSE(raw_controls(text)) << text;
  EXPECT_THAT(text, HasSubstr(R"(name: "t\033]0;T\007x\033[2Jy\177\u0085z")"));
  EXPECT_THAT(MarshalOutput(resource, false, Format("json")).value(),
              HasSubstr(R"("name": "t\u001b]0;T\u0007x\u001b[2Jy\u007f\u0085z")"));
  EXPECT_THAT(MarshalOutput(resource, false, Format("yaml")).value(),
              HasSubstr(R"(name: "t\e]0;T\ax\e[2Jy\x7F\Nz")"));

  io::OutputFormat jsonpath = Format("jsonpath={.metadata.name}");
  EXPECT_EQ(MarshalOutput(resource, false, jsonpath).value(), name);
  jsonpath.SetToTerminal(true);
  EXPECT_EQ(MarshalOutput(resource, false, jsonpath).value(), shown);
  io::OutputFormat lines = Format(R"(jsonpath={.metadata.id}{"\n"}{.metadata.name})");
  lines.SetToTerminal(true);
  EXPECT_EQ(MarshalOutput(resource, false, lines).value(), "disk-1\n" + shown);
  EXPECT_EQ(MarshalOutput(nlohmann::json{{"metadata", {{"name", name}}}}, jsonpath).value(), shown);
  EXPECT_EQ(MarshalOutput(nlohmann::json(name), Format("text")).value(), shown);

  // Ordinary text, line breaks of a cell included, prints as it did.
  quorix::cli::iotest::Resource plain = testmsg::SampleResource("disk-1", "plain name µ 日本");
  EXPECT_THAT(MarshalOutput(plain, false, Format("table")).value(), HasSubstr("plain name µ 日本"));
}

TEST(MarshalOutputTest, MessageFailuresAreInternal) {
  auto missing = MarshalOutput(Inner(), false, Format("jsonpath={.name}"));
  EXPECT_THAT(missing, IsErrorWithMessage("failed to execute jsonpath: name is not found"));
  EXPECT_THAT(missing, IsErrorKind<errors::InternalError>());
  auto terraform = MarshalOutput(Inner(), false, Format("terraform"));
  EXPECT_THAT(terraform, IsErrorWithMessage("unsupported output format: terraform"));
  EXPECT_THAT(terraform, IsErrorKind<errors::InternalError>());
  Everything bad;
  bad.mutable_at()->set_seconds(-99999999999);
  EXPECT_THAT(MarshalOutput(bad, false, Format("yaml")), IsErrorKind<errors::InternalError>());
}

TEST(MarshalOutputTest, PlainValues) {
  const nlohmann::json ids = {{"ids", {"b<1>", "a"}}};
  EXPECT_EQ(MarshalOutput(ids, Format("json")).value(), R"({"ids":["b\u003c1\u003e","a"]})");
  EXPECT_EQ(MarshalOutput(ids, Format("yaml")).value(), "ids:\n    - b<1>\n    - a\n");
  EXPECT_EQ(MarshalOutput(ids, Format("text")).value(), "map[ids:[b<1> a]]");
  EXPECT_EQ(MarshalOutput(ids, Format("jsonpath={.ids[1]}")).value(), "a");
  EXPECT_EQ(MarshalOutput(nlohmann::json("just text"), Format("text")).value(), "just text");
  EXPECT_EQ(MarshalOutput(nlohmann::json("just text"), Format("yaml")).value(), "just text\n");

  auto table = MarshalOutput(ids, Format("table"));
  EXPECT_THAT(table, IsErrorWithMessage("table format not yet supported"));
  EXPECT_THAT(table, IsErrorKind<errors::InternalError>());
  auto failed = MarshalOutput(ids, Format("jsonpath={.nope}"));
  EXPECT_THAT(failed, IsErrorWithMessage("failed to execute jsonpath: nope is not found"));
  EXPECT_FALSE(failed.error().Is<errors::InternalError>());
}

TEST(WriteOutputTest, StreamsTheSameText) {
  quorix::cli::iotest::ListResourcesResponse list;
  for (int i = 0; i < 2000; ++i)
    *list.add_items() = testmsg::SampleResource("disk-" + std::to_string(i), "d");
  for (std::string_view kind :
       {"json", "yaml", "table", "text", "jsonpath={.items[3].metadata.id}"}) {
    std::ostringstream out;
    ASSERT_THAT(WriteOutput(out, list, false, Format(kind)), IsOk()) << kind;
    EXPECT_EQ(out.str(), MarshalOutput(list, false, Format(kind)).value()) << kind;
  }
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  EXPECT_THAT(WriteOutput(broken, list, false, Format("json")),
              IsErrorKind<errors::InternalError>());
  Everything bad;
  bad.mutable_at()->set_seconds(-99999999999);
  std::ostringstream out;
  EXPECT_THAT(WriteOutput(out, bad, false, Format("json")), IsErrorKind<errors::InternalError>());
}

TEST(PlainValueTextTest, GoLikeDefaultForm) {
  EXPECT_EQ(
      PlainValueText(nlohmann::json::parse(R"({"b": [1, 2.5, true, null], "a": {"x": "y"}})")),
      "map[a:map[x:y] b:[1 2.5 true <nil>]]");
}

}  // namespace
}  // namespace quorix::cli::io
