#include "cli/input/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/output/testing/test_messages.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Everything;
using quorix::cli::iotest::Resource;
using quorix::cli::iotest::ResourceSpec;
using ::testing::HasSubstr;

Result<PositionalArgs> Args(std::vector<std::string> args) { return ParsePositionalArgs(args); }

TEST(PositionalArgsTest, IdsAndDocuments) {
  struct Case {
    std::vector<std::string> args;
    std::string id;
    std::string input;
  };
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{"disk-e00abc"}, "disk-e00abc", ""},
      {{"123"}, "123", ""},
      {{"a:b"}, "a:b", ""},
      {{"-"}, "", "-"},
      {{""}, "", ""},
      {{"{\"a\": 1}"}, "", "{\"a\": 1}"},
      {{"a: b"}, "", "a: b"},
      {{"- x"}, "", "- x"},
      {{"null"}, "", "null"},
      {{"# only a comment"}, "", "# only a comment"},
      {{"disk-1", "{}"}, "disk-1", "{}"},
      {{"{}", "disk-1"}, "disk-1", "{}"},
      {{"spec: {}", "disk-1"}, "disk-1", "spec: {}"},
      {{"-", "disk-1"}, "disk-1", "-"},
      // Too deep to read, yet a document: refused when it is read, not taken for an ID.
      {{"a: " + std::string(200, '[')}, "", "a: " + std::string(200, '[')},
  };
  for (const Case& c : cases) {
    auto got = Args(c.args);
    ASSERT_THAT(got, IsOk()) << ::testing::PrintToString(c.args);
    EXPECT_EQ(got->id, c.id) << ::testing::PrintToString(c.args);
    EXPECT_EQ(got->input, c.input) << ::testing::PrintToString(c.args);
  }
}

TEST(PositionalArgsTest, Refusals) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"T"}, "invalid positional arguments: use --flag=true for boolean flags"},
      {{"0"}, "invalid positional arguments: use --flag=false for boolean flags"},
      {{"disk-1", "False"}, "invalid positional arguments: use --flag=false for boolean flags"},
      {{"a", "b"},
       "invalid positional arguments: use one for ID and another for input data (json or yaml)"},
      {{"a: 1", "b: 2"},
       "invalid positional arguments: use one for ID and another for input data (json or yaml)"},
      {{"a", "b", "c"}, "invalid number of positional arguments"},
  };
  for (const Case& c : cases) {
    auto got = Args(c.args);
    EXPECT_THAT(got, IsErrorWithMessage(c.error)) << ::testing::PrintToString(c.args);
    EXPECT_THAT(got, IsErrorKind<errors::BadInputError>());
  }
}

TEST(ResourceIdTest, PositionalAndFlag) {
  EXPECT_EQ(GetResourceID("", "").value(), "");
  EXPECT_EQ(GetResourceID("", "f").value(), "f");
  EXPECT_EQ(GetResourceID("p", "").value(), "p");
  EXPECT_EQ(GetResourceID("same", "same").value(), "same");
  auto differ = GetResourceID("a", "b\"");
  EXPECT_THAT(differ,
              IsErrorWithMessage(
                  R"(ids from positional arguments and from flag are different: "a" and "b\"")"));
  EXPECT_THAT(differ, IsErrorKind<errors::InvalidArgumentError>());
  // IDs show whole, however long: a cut one is not the ID typed.
  const std::string long_id = "billingpricingpolicy-e002j9noqd7mnjgzp216" + std::string(100, 'x');
  EXPECT_THAT(GetResourceID(long_id, "other"),
              IsErrorWithMessage("ids from positional arguments and from flag are different: \"" +
                                 long_id + "\" and \"other\""));
  EXPECT_THAT(
      GetResourceID("a", long_id),
      IsErrorWithMessage("ids from positional arguments and from flag are different: \"a\" and \"" +
                         long_id + "\""));
  // A pasted file is no ID: the start of its first line.
  EXPECT_THAT(GetResourceID("-----BEGIN KEY-----\nMIIEvQ", "x"),
              IsErrorWithMessage("ids from positional arguments and from flag are different: "
                                 "\"-----BEGIN KEY-----\"... and \"x\""));
}

TEST(ResourceIdTest, TextThatIsNotUtf8) {
  EXPECT_EQ(GetResourceID("disk-\xc3\xa9", "").value(), "disk-\xc3\xa9");
  const auto positional = GetResourceID("disk-\xff", "");
  EXPECT_THAT(positional,
              IsErrorWithMessage("invalid positional arguments: the ID is not valid UTF-8"));
  EXPECT_THAT(positional, IsErrorKind<errors::BadInputError>());
  const auto flag = GetResourceID("", "\xc0\xaf");  // an overlong "/"
  EXPECT_THAT(flag, IsErrorWithMessage("invalid value of --id: not valid UTF-8"));
  EXPECT_THAT(flag, IsErrorKind<errors::BadInputError>());
}

class UnmarshalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quorix-input-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteFile(std::string_view name, std::string_view contents) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path) << contents;
    return path.string();
  }

  // The run's QUORIX_MAX_INPUT_BYTES (unset when `value` is null).
  void SetLimit(const char* value) {
    env_ = value != nullptr ? Environment::Of({{kMaxInputBytesEnv, value}}) : Environment();
  }

  std::filesystem::path dir_;
  std::istringstream no_stdin_;
  Environment env_;
};

TEST_F(UnmarshalInputTest, FromEachSource) {
  ResourceSpec spec;
  ASSERT_THAT(
      UnmarshalInput(no_stdin_, R"({"description": "j", "sizeBytes": "5"})", &spec, "", env_),
      IsOk());
  EXPECT_EQ(spec.description(), "j");
  EXPECT_EQ(spec.size_bytes(), 5);

  std::istringstream in("description: from stdin\ncolor: red\n");
  ASSERT_THAT(UnmarshalInput(in, "-", &spec, "", env_), IsOk());
  EXPECT_EQ(spec.description(), "from stdin");
  EXPECT_EQ(spec.size_bytes(), 0);  // cleared before reading
  EXPECT_EQ(spec.color(), quorix::cli::iotest::RED);

  const std::string file = WriteFile("req.yaml", "description: from file\n");
  ASSERT_THAT(UnmarshalInput(no_stdin_, "", &spec, file, env_), IsOk());
  EXPECT_EQ(spec.description(), "from file");

  spec.set_description("kept");
  ASSERT_THAT(UnmarshalInput(no_stdin_, "", &spec, "", env_), IsOk());
  EXPECT_EQ(spec.description(), "kept");
}

TEST_F(UnmarshalInputTest, Failures) {
  ResourceSpec spec;
  const std::string file = WriteFile("req.yaml", "description: x\n");
  struct Case {
    std::string positional;
    std::string file;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"{}", file,
       "\"--file\" flag is set as well as argument. Unable to read 2 inputs, please choose one"},
      {"", (dir_ / "missing.yaml").string(),
       "open " + (dir_ / "missing.yaml").string() + ": no such file or directory"},
      {"", dir_.string(), "read " + dir_.string() + ": is a directory"},
      {"", "/dev/zero",
       "input from file specified by --file is larger than " +
           std::to_string(kDefaultMaxInputBytes)},
      {"   \n ", "", "unknown input type: "},
      {R"({"nope": 1})", "", "read protojson from positional arguments: "},
      {R"({"color": "red"})", "", "read protojson from positional arguments: "},
      {R"({"sizeBytes": "99999999999999999999"})", "",
       "read protojson from positional arguments: "},
      {"{", "", "read protojson from positional arguments: "},
      {"nope: 1", "", "read protoyaml from positional arguments: 1:1: unknown field \"nope\""},
      {"size_bytes: [", "",
       "read protoyaml from positional arguments: line 1, column 13: flow sequence without a "
       "closing bracket"},
  };
  for (const Case& c : cases) {
    const Status s = UnmarshalInput(no_stdin_, c.positional, &spec, c.file, env_);
    EXPECT_THAT(s, IsErrorWithMessage(HasSubstr(c.error))) << c.positional;
    EXPECT_THAT(s, IsErrorKind<errors::BadInputError>()) << c.positional;
  }
  std::istringstream in("{]");
  EXPECT_THAT(UnmarshalInput(in, "-", &spec, "", env_),
              IsErrorWithMessage(HasSubstr("read protojson from stdin: ")));
  // A NUL that each reader decodes from its escape is refused, naming the field.
  EXPECT_THAT(UnmarshalInput(no_stdin_, R"({"description": "a\u0000b"})", &spec, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: description: the "
                                 "value holds a NUL byte"));
  std::istringstream nul_yaml("items:\n  - name: \"a\\0b\"\n");
  EXPECT_THAT(
      UnmarshalInput(nul_yaml, "-", &spec, "", env_),
      IsErrorWithMessage("read protoyaml from stdin: items[0].name: the value holds a NUL byte"));
  EXPECT_THAT(UnmarshalJSONFlag(&spec, "items", "items", R"([{"name": "\u0000"}])"),
              IsErrorWithMessage("read protojson from --items: items[0].name: the value holds a "
                                 "NUL byte"));
  // A byte that is not UTF-8 is shown escaped at its own line and column, by either reader.
  const std::string json_byte = WriteFile("byte.json", "{\n  \"description\": \"a\xff\"\n}\n");
  EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, json_byte, env_),
              IsErrorWithMessage("read protojson from file specified by --file: line 2, column "
                                 "20: a byte that is not UTF-8: \\xff"));
  const std::string yaml_byte = WriteFile("byte.yaml", "color: red\ndescription: a\xfe\n");
  EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, yaml_byte, env_),
              IsErrorWithMessage("read protoyaml from file specified by --file: line 2, column "
                                 "15: invalid leading UTF-8 octet: \\xfe"));
  const std::string bad = WriteFile("bad.yaml", "color: purple");
  EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, bad, env_),
              IsErrorWithMessage(HasSubstr(
                  "read protoyaml from file specified by --file: 1:8: color: unknown value")));
}

// The protocol-buffer reader takes more than JSON; what is not JSON is refused from every
// source, at its line and column, before it is decoded.
TEST_F(UnmarshalInputTest, WhatIsNotJsonIsRefusedAtItsPlace) {
  const std::string file =
      WriteFile("raw-escape.json", "{\n  \"description\": \"a\x1b[31mb\"\n}\n");
  std::istringstream twice("{\"description\": \"a\",\n \"description\": \"b\"}");
  ResourceSpec spec;
  EXPECT_THAT(UnmarshalInput(no_stdin_, R"({"description": "a",})", &spec, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: line 1, column 21: "
                                 "expected a member name in double quotes, found \"}\""));
  EXPECT_THAT(UnmarshalInput(no_stdin_, "{'description': 'a'}", &spec, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: line 1, column 2: "
                                 "expected a member name in double quotes, found \"'\""));
  EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, file, env_),
              IsErrorWithMessage("read protojson from file specified by --file: line 2, column "
                                 "20: control character \\x1b in a string (write it escaped)"));
  EXPECT_THAT(UnmarshalInput(twice, "-", &spec, "", env_),
              IsErrorWithMessage("read protojson from stdin: line 2, column 2: member "
                                 "\"description\" given twice"));
  EXPECT_EQ(spec.description(), "");  // nothing decoded
  // The flag values that carry JSON too, placed in the value.
  EXPECT_THAT(UnmarshalJSONFlag(&spec, "items", "items", R"([{"name": "a", "name": "b"}])"),
              IsErrorWithMessage("read protojson from --items: line 1, column 16: member "
                                 "\"name\" given twice"));
  EXPECT_THAT(UnmarshalJSONFlag(&spec, "items", "items", "[{'name': 'a'}]"),
              IsErrorWithMessage(HasSubstr("read protojson from --items: line 1, column 3: ")));
}

// The reader knows a field by two names and would keep whichever came last: a document
// that gives both is refused from every source, at the second, as the YAML reader does.
TEST_F(UnmarshalInputTest, AFieldUnderBothItsNamesIsRefusedFromEverySource) {
  const std::string doc =
      "{\"metadata\": {\"parent_id\": \"project-a\",\n  \"parentId\": \"project-b\"}}";
  const std::string problem = "2:3: metadata: duplicate field \"parentId\"";
  Resource r;
  EXPECT_THAT(UnmarshalInput(no_stdin_, doc, &r, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: " + problem));
  std::istringstream in(doc);
  EXPECT_THAT(UnmarshalInput(in, "-", &r, "", env_),
              IsErrorWithMessage("read protojson from stdin: " + problem));
  EXPECT_THAT(UnmarshalInputWithMask(no_stdin_, "", &r, WriteFile("both.json", doc), env_),
              IsErrorWithMessage("read protojson from file specified by --file: " + problem));
  EXPECT_THAT(UnmarshalInput(no_stdin_, doc, &r, "", env_), IsErrorKind<errors::BadInputError>());
  EXPECT_FALSE(r.has_metadata());  // nothing decoded
  // The YAML reader's own refusal of the same document, for comparison.
  EXPECT_THAT(UnmarshalInput(no_stdin_, "metadata:\n  parent_id: a\n  parentId: b\n", &r, "", env_),
              IsErrorWithMessage("read protoyaml from positional arguments: 3:3: metadata: "
                                 "duplicate field \"parentId\""));
  // One name for each of two fields passes.
  EXPECT_THAT(
      UnmarshalInput(no_stdin_, R"({"metadata": {"parentId": "p", "resource_version": "2"}})", &r,
                     "", env_),
      IsOk());
  EXPECT_EQ(r.metadata().parent_id(), "p");

  // A flag's value, placed in the value.
  ResourceSpec spec;
  EXPECT_THAT(UnmarshalJSONFlag(&spec, "inner", "inner", R"({"name": "a", "count": 1})"), IsOk());
  ::quorix::cli::iotest::ListResourcesResponse list;
  EXPECT_THAT(UnmarshalJSONFlag(&list, "items", "items",
                                R"([{"metadata": {"parent_id": "a", "parentId": "b"}}])"),
              IsErrorWithMessage("read protojson from --items: 1:34: [0].metadata: duplicate "
                                 "field \"parentId\""));
  EXPECT_EQ(list.items_size(), 0);
}

// The reader's own errors name the line and column of what they are about, as the YAML
// reader's do, with the document's words escaped, never stripped.
TEST_F(UnmarshalInputTest, ReaderErrorsNameTheirPlace) {
  ResourceSpec spec;
  EXPECT_THAT(UnmarshalInput(no_stdin_, "{\n  \"bad\\u001b[31mfield\": 1\n}", &spec, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: 2:3: unknown field "
                                 "\"bad\\x1b[31mfield\""));
  EXPECT_THAT(UnmarshalInput(no_stdin_, "{\"description\": \"x\",\n \"sizeBytes\": \"abc\"}", &spec,
                             "", env_),
              IsErrorWithMessage(HasSubstr("read protojson from positional arguments: 2:15: "
                                           "size_bytes: invalid value \"abc\" for type")));
  Resource resource;
  EXPECT_THAT(UnmarshalInput(no_stdin_, R"({"spec": {"nope\u0007": 1}})", &resource, "", env_),
              IsErrorWithMessage("read protojson from positional arguments: 1:11: spec: unknown "
                                 "field \"nope\\a\""));
}

// The JSON reader's message quotes the document's line where it stopped and the values it
// refused: an error shows its first line only, long values as excerpts, and no value at
// all of a request that holds secrets.
TEST_F(UnmarshalInputTest, ReaderMessagesShowNoLineOfTheDocumentAndNoSecret) {
  ResourceSpec spec;
  const std::string long_value(60, 'v');
  Status syntax =
      UnmarshalInput(no_stdin_, "{\"description\": \"secretvalue\" ,, }", &spec, "", env_);
  EXPECT_THAT(syntax, IsErrorWithMessage(::testing::Not(HasSubstr("secretvalue"))));
  EXPECT_THAT(syntax, IsErrorWithMessage(::testing::Not(HasSubstr("\n"))));
  EXPECT_THAT(syntax, IsErrorWithMessage(HasSubstr("read protojson from positional arguments: ")));
  Status enum_value =
      UnmarshalInput(no_stdin_, "{\"color\": \"" + long_value + "\"}", &spec, "", env_);
  EXPECT_THAT(enum_value, IsErrorWithMessage(HasSubstr("\"" + std::string(40, 'v') + "\"...")));
  EXPECT_THAT(enum_value, IsErrorWithMessage(::testing::Not(HasSubstr(std::string(41, 'v')))));

  ::quorix::kms::v1::SymmetricEncryptRequest encrypt;
  Status secret =
      UnmarshalInput(no_stdin_, R"({"plaintext": "not base64 secretvalue!!"})", &encrypt, "", env_);
  EXPECT_THAT(secret,
              IsErrorWithMessage(HasSubstr("1:15: plaintext: invalid value **HIDDEN** for type")));
  EXPECT_THAT(secret, IsErrorWithMessage(::testing::Not(HasSubstr("secretvalue"))));
}

TEST_F(UnmarshalInputTest, YamlNestsAsDeepAsJson) {
  // A tree of `levels` nodes below the root, in JSON and in YAML: a hundred collections
  // in all are read, one more is refused by both readers.
  const auto tree = [](int levels, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += "{}";
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  for (const int levels : {98, 99}) {
    Everything m;
    const Status json = UnmarshalInput(
        no_stdin_, R"({"tree": )" + tree(levels, R"({"child": )", "}") + "}", &m, "", env_);
    const Status yaml =
        UnmarshalInput(no_stdin_, "tree: " + tree(levels, "{child: ", "}"), &m, "", env_);
    if (levels == 98) {
      EXPECT_THAT(json, IsOk());
      EXPECT_THAT(yaml, IsOk());
    } else {
      EXPECT_THAT(json, IsErrorWithMessage(HasSubstr("nested deeper than 100 levels")));
      EXPECT_THAT(json, IsErrorKind<errors::BadInputError>());
      EXPECT_THAT(yaml, IsErrorWithMessage(HasSubstr("nested deeper than 100 levels")));
      EXPECT_THAT(yaml, IsErrorKind<errors::BadInputError>());
    }
  }
}

// An endless standard input that counts what it hands out.
class EndlessBuffer : public std::streambuf {
 public:
  size_t given = 0;

 protected:
  int_type underflow() override {
    setg(chunk_, chunk_, chunk_ + sizeof chunk_);
    given += sizeof chunk_;
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  char chunk_[4096] = {};
};

TEST_F(UnmarshalInputTest, SizeLimit) {
  struct Case {
    const char* setting;
    size_t limit;
  };
  for (const Case& c : {Case{nullptr, kDefaultMaxInputBytes}, Case{"", kDefaultMaxInputBytes},
                        Case{" 1024\n", 1024}, Case{"16777216", 16 << 20}}) {
    SetLimit(c.setting);
    ASSERT_THAT(MaxInputBytes(env_), IsOk());
    EXPECT_EQ(*MaxInputBytes(env_), c.limit);
    ResourceSpec spec;
    EndlessBuffer endless;
    std::istream in(&endless);
    const Status s = UnmarshalInput(in, "-", &spec, "", env_);
    EXPECT_THAT(
        s, IsErrorWithMessage("input from stdin is larger than " + std::to_string(c.limit) +
                              " bytes, the largest request accepted (QUORIX_MAX_INPUT_BYTES)"));
    EXPECT_THAT(s, IsErrorKind<errors::BadInputError>());
    EXPECT_LE(endless.given, c.limit + 1 + 4096);  // stopped one byte past the limit

    // A document of exactly the limit is read, from a file as from stdin; one byte more is
    // refused from either, and as a positional argument.
    std::string padded = "description: x\n";
    padded.resize(c.limit, ' ');
    EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, WriteFile("limit.yaml", padded), env_),
                IsOk());
    std::istringstream exact(padded);
    EXPECT_THAT(UnmarshalInput(exact, "-", &spec, "", env_), IsOk());
    std::istringstream one_more(padded + " ");
    EXPECT_THAT(UnmarshalInput(one_more, "-", &spec, "", env_),
                IsErrorWithMessage(HasSubstr("larger than")));
    EXPECT_THAT(
        UnmarshalInput(no_stdin_, "", &spec, WriteFile("over.yaml", padded + " "), env_),
        IsErrorWithMessage(HasSubstr("input from file specified by --file is larger than")));
    EXPECT_THAT(UnmarshalInput(no_stdin_, padded + " ", &spec, "", env_),
                IsErrorWithMessage(HasSubstr("input from positional arguments is larger than")));
  }
}

// A flag's value read from a file is its bytes exactly, NULs and bytes that are no UTF-8
// included, from a file or from standard input; a missing or too long one is bad input.
TEST_F(UnmarshalInputTest, FlagFilesAreReadByteForByte) {
  const std::string binary("\x00\xff\xfe\n\r\n{\"x\":1}\x00 ", 14);
  const std::filesystem::path path = dir_ / "secret.bin";
  std::ofstream(path, std::ios::binary) << binary;
  auto from_file = ReadFlagFile(no_stdin_, path.string(), "plaintext-file", env_);
  ASSERT_THAT(from_file, IsOk());
  EXPECT_EQ(*from_file, binary);
  std::istringstream in(binary);
  auto from_stdin = ReadFlagFile(in, "-", "plaintext-file", env_);
  ASSERT_THAT(from_stdin, IsOk());
  EXPECT_EQ(*from_stdin, binary);

  const std::string missing = (dir_ / "missing.bin").string();
  auto gone = ReadFlagFile(no_stdin_, missing, "plaintext-file", env_);
  EXPECT_THAT(gone, IsErrorWithMessage("read --plaintext-file: open " + missing +
                                       ": no such file or directory"));
  EXPECT_THAT(gone, IsErrorKind<errors::BadInputError>());
  SetLimit("8");
  auto large = ReadFlagFile(no_stdin_, path.string(), "plaintext-file", env_);
  EXPECT_THAT(large, IsErrorWithMessage("--plaintext-file is larger than 8 bytes, the largest "
                                        "request accepted (QUORIX_MAX_INPUT_BYTES)"));
  EXPECT_THAT(large, IsErrorKind<errors::BadInputError>());
}

TEST_F(UnmarshalInputTest, ABadSizeLimitIsBadInput) {
  for (const char* setting : {"0", "-5", "4MiB", "1e6", "12 34", "99999999999999999999999"}) {
    SetLimit(setting);
    ResourceSpec spec;
    const Status s = UnmarshalInput(no_stdin_, "description: x", &spec, "", env_);
    EXPECT_THAT(s, IsErrorWithMessage("invalid QUORIX_MAX_INPUT_BYTES \"" + std::string(setting) +
                                      "\": not a positive whole number of bytes"))
        << setting;
    EXPECT_THAT(s, IsErrorKind<errors::BadInputError>()) << setting;
    // Without a document the limit is not read.
    EXPECT_THAT(UnmarshalInput(no_stdin_, "", &spec, "", env_), IsOk()) << setting;
  }
}

TEST_F(UnmarshalInputTest, MaskOfTheDocument) {
  Resource r;
  auto mask = UnmarshalInputWithMask(
      no_stdin_, "metadata: {id: x}\nspec: {zones: [a, b], description: d}", &r, "", env_);
  ASSERT_THAT(mask, IsOk());
  ASSERT_TRUE(mask->has_value());
  EXPECT_EQ((*mask)->Marshal().value(), "metadata.id,spec.(description,zones.(0,1))");
  auto none = UnmarshalInputWithMask(no_stdin_, "", &r, "", env_);
  ASSERT_THAT(none, IsOk());
  EXPECT_FALSE(none->has_value());
  auto json = UnmarshalInputWithMask(no_stdin_, R"({"spec": {"color": "RED"}})", &r, "", env_);
  ASSERT_THAT(json, IsOk());
  EXPECT_EQ((*json)->Marshal().value(), "spec.color");
}

// An empty map or list of the document names its field, so that an update clears it; an
// empty object that stands for a message, or a map entry's message, names nothing.
TEST_F(UnmarshalInputTest, MaskNamesTheMapsAndListsTheDocumentEmpties) {
  struct Case {
    std::string document;
    std::string mask;
  };
  const Case resource_cases[] = {
      {R"({"metadata": {"labels": {}}})", "metadata.labels"},
      {R"({"metadata": {"labels": {}}, "spec": {"zones": [], "description": "d"}})",
       "metadata.labels,spec.(description,zones)"},
      {"metadata: {labels: {}}\nspec:\n  zones: []\n", "metadata.labels,spec.zones"},
      // Keys as written: the JSON name serves as the field's name does.
      {R"({"spec": {"plainParts": {}}})", "spec.plainParts"},
      {R"({"spec": {"plain_parts": {}}})", "spec.plain_parts"},
      {R"({"spec": {"inner": {}}, "metadata": {}})", ""},
      {R"({"spec": {"parts": {"p": {}}, "items": [{}]}})", "spec.items.0"},
      {R"({"spec": {"parts": {"p": {"name": "x"}}, "items": []}})", "spec.(items,parts.p.name)"},
      {"{}", ""},
  };
  for (const Case& c : resource_cases) {
    Resource r;
    auto mask = UnmarshalInputWithMask(no_stdin_, c.document, &r, "", env_);
    ASSERT_THAT(mask, IsOk()) << c.document;
    ASSERT_TRUE(mask->has_value()) << c.document;
    EXPECT_EQ((*mask)->Marshal().value(), c.mask) << c.document;
  }
  // The well-known map and list messages count as a map and a list; a Value, an Empty and
  // a map keyed by numbers emptied stand as their kinds say.
  Everything e;
  auto mask = UnmarshalInputWithMask(
      no_stdin_,
      R"({"doc": {}, "list": [], "value": {}, "nothing": {}, "inners": [], "byNumber": {}})", &e,
      "", env_);
  ASSERT_THAT(mask, IsOk());
  ASSERT_TRUE(mask->has_value());
  EXPECT_EQ((*mask)->Marshal().value(), "byNumber,doc,inners,list");
}

TEST(UnmarshalJSONFlagTest, ListsOfMessagesWithEnumNamesInAnyCase) {
  Everything m;
  ASSERT_THAT(UnmarshalJSONFlag(&m, "inners", "inners", R"([{"name": "a"}, {"count": 2}])"),
              IsOk());
  EXPECT_EQ(m.inners_size(), 2);
  ASSERT_THAT(UnmarshalJSONFlag(&m, "colors", "colors", R"(["red", "dark_blue"])"), IsOk());
  EXPECT_EQ(m.inners_size(), 0);  // the message is cleared first
  ASSERT_EQ(m.colors_size(), 2);
  EXPECT_EQ(m.colors(1), quorix::cli::iotest::DARK_BLUE);
  ResourceSpec spec;
  ASSERT_THAT(UnmarshalJSONFlag(&spec, "items", "items", R"([{"name": "x"}])"), IsOk());
  ASSERT_THAT(UnmarshalJSONFlag(&m, "byNumber", "by-number", R"({"1": {"name": "one"}})"), IsOk());
  EXPECT_EQ(m.by_number().at(1).name(), "one");

  auto empty = UnmarshalJSONFlag(&m, "inners", "inners", "");
  EXPECT_THAT(empty, IsErrorWithMessage("read json from --inners: empty value"));
  EXPECT_THAT(empty, IsErrorKind<errors::BadInputError>());
  auto bad = UnmarshalJSONFlag(&m, "inners", "inners", "[{\"nope\": 1}]");
  EXPECT_THAT(bad, IsErrorWithMessage(HasSubstr("read protojson from --inners: ")));
  EXPECT_THAT(bad, IsErrorKind<errors::BadInputError>());
  EXPECT_THAT(UnmarshalJSONFlag(&m, "colors", "colors", R"(["purple"])"),
              IsErrorKind<errors::BadInputError>());
}

}  // namespace
}  // namespace quorix::cli::io
