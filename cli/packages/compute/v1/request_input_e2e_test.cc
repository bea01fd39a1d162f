// Request input the real binary refuses before it calls anything, against the fake
// platform: a document past the size limit (read no further than the limit, which a setting
// moves), YAML nested deeper than the JSON reader goes, text that is not UTF-8 in flags, IDs
// and labels, a --file that cannot be read, and JSON documents that are not JSON (which
// the protocol-buffer reader alone would take). Each is bad input (exit 2) and the platform
// sees no call. A long value is shown cut, and the reason of its refusal whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::compute::v1::request_input_e2e {
namespace {

using ::testing::HasSubstr;

constexpr char kProject[] = "project-e00one0001";
constexpr char kDisk[] = "computedisk-e00d1";
// The largest document the binary reads: gRPC's default largest received message.
constexpr size_t kLimit = 4 << 20;

class RequestInputTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    ::quorix::compute::v1::Disk d;
    d.mutable_metadata()->set_id(kDisk);
    d.mutable_metadata()->set_parent_id(kProject);
    d.mutable_metadata()->set_name("disk-1");
    platform_->Put(d);
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = cli_.HomePath(name);
    std::ofstream(path) << text;
    return path;
  }

  // Runs the command, which must be refused as bad input with `error` and call nothing.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& error,
                     std::string_view input = "") {
    const auto start = std::chrono::steady_clock::now();
    e2e::RunResult r = cli_.Run(args, input, std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 2) << args[2] << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(error)) << args[2];
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("libprotobuf"))) << args[2];
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << args[2];
    EXPECT_TRUE(platform_->Calls().empty()) << args[2];
    platform_->ClearCalls();
  }
};

TEST_F(RequestInputTest, DocumentsPastTheLimitAreRefusedBeforeTheyAreReadWhole) {
  const std::string too_large = "input from file specified by --file is larger than " +
                                std::to_string(kLimit) + " bytes, the largest request accepted";
  // An endless file, read only up to the limit.
  ExpectRefused({"compute", "disk", "create", "--file", "/dev/zero"}, too_large);
  // A file one byte past the limit, of which nothing is sent.
  std::string document = "metadata:\n  name: big\n";
  document.resize(kLimit + 1, ' ');
  ExpectRefused({"compute", "disk", "create", "--file", WriteFile("big.yaml", document)},
                too_large);
  ExpectRefused({"compute", "disk", "create", "-"},
                "input from stdin is larger than " + std::to_string(kLimit) + " bytes",
                std::string(kLimit + (1 << 20), 'x'));

  // A document of the size of the limit is sent.
  document.resize(kLimit);
  e2e::RunResult r =
      cli_.Run({"compute", "disk", "create", "--file", WriteFile("fits.yaml", document),
                "--size-gibibytes", "1", "--type", "network_ssd", "--async"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls("/quorix.compute.v1.DiskService/Create").size(), 1u);
}

// QUORIX_MAX_INPUT_BYTES moves the limit either way; a value that is not a size is bad
// input of its own, named.
TEST_F(RequestInputTest, TheLimitIsASetting) {
  constexpr size_t kSmall = 64;
  cli_.SetEnv("QUORIX_MAX_INPUT_BYTES", std::to_string(kSmall));
  std::string document = "metadata:\n  name: small\n";
  document.resize(kSmall + 1, ' ');
  ExpectRefused({"compute", "disk", "create", "--file", WriteFile("over.yaml", document)},
                "input from file specified by --file is larger than 64 bytes, the largest request "
                "accepted (QUORIX_MAX_INPUT_BYTES)");
  ExpectRefused({"compute", "disk", "create", "-"}, "input from stdin is larger than 64 bytes",
                document);

  // A document past the default fits under a larger setting and is sent.
  cli_.SetEnv("QUORIX_MAX_INPUT_BYTES", std::to_string(2 * kLimit));
  document.resize(kLimit + 1, ' ');
  e2e::RunResult r =
      cli_.Run({"compute", "disk", "create", "--file", WriteFile("big.yaml", document),
                "--size-gibibytes", "1", "--type", "network_ssd", "--async"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls("/quorix.compute.v1.DiskService/Create").size(), 1u);
  platform_->ClearCalls();

  cli_.SetEnv("QUORIX_MAX_INPUT_BYTES", "4MiB");
  ExpectRefused({"compute", "disk", "create", "--file", "/dev/zero"},
                "invalid QUORIX_MAX_INPUT_BYTES \"4MiB\": not a positive whole number of bytes");
}

TEST_F(RequestInputTest, DeepYamlIsRefusedWhileItIsRead) {
  // Two hundred thousand levels would take the YAML reader many seconds.
  const std::string deep = "metadata: " + std::string(200000, '[') + std::string(200000, ']');
  ExpectRefused({"compute", "disk", "create", "-"},
                "read protoyaml from stdin: line 1, column 110: nested deeper than 100 levels",
                deep);
  ExpectRefused({"compute", "disk", "create", "--file", WriteFile("deep.yaml", deep)},
                "nested deeper than 100 levels");
  // A positional document too deep to read is refused as one, not taken for an ID.
  ExpectRefused({"compute", "disk", "create", "metadata: {labels: " + std::string(150, '[') + "}"},
                "read protoyaml from positional arguments: line 1, column 118: nested deeper");
}

TEST_F(RequestInputTest, TextThatIsNotUtf8IsRefusedNamingTheFlagOrTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"compute", "disk", "create", "--name", "disk-\xff", "--size-gibibytes", "1"},
       "invalid argument for \"--name\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "create", "--name", "d", "--labels", "env=\xc3"},
       "invalid argument for \"--labels\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "get", "computedisk-\xfe"},
       "invalid positional argument 1: the value is not valid UTF-8"},
      {{"compute", "disk", "get", "--id", "computedisk-\xc0\xaf"},
       "invalid argument for \"--id\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "get-by-name", "--name", "\xed\xa0\x80"},
       "invalid argument for \"--name\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "update", kDisk, "--labels-add", "env=\x80"},
       "invalid argument for \"--labels-add\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "update", kDisk, "--labels-remove", "\xff"},
       "invalid argument for \"--labels-remove\" flag: the value is not valid UTF-8"},
      {{"compute", "disk", "update", "computedisk-\xff", "--name", "n"},
       "invalid positional argument 1: the value is not valid UTF-8"},
  };
  for (const Case& c : cases) ExpectRefused(c.args, c.error);
}

// A long value is shown cut, its refusal's reason whole: the possible values of an enum
// and of a list of them, the form of a map item, the list's syntax.
TEST_F(RequestInputTest, ALongValueIsCutAndTheReasonOfItsRefusalKept) {
  const std::string a56(56, 'a');
  const std::string a40(40, 'a');
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"compute", "disk", "create", "--name", "d", "--type", a56},
       "Error: invalid argument \"" + a40 + "\"... for \"--type\" flag: unexpected flag value \"" +
           a40 +
           "\".... Possible values: network_ssd|network_hdd|network_ssd_non_replicated|"
           "network_ssd_io_m3\n"},
      {{"compute", "disk", "create", "--name", "d", "--labels", a56},
       "Error: invalid argument \"" + a40 + "\"... for \"--labels\" flag: " + a40 +
           "... must be formatted as key=value\n"},
      {{"compute", "disk", "create", "--name", "d", "--labels", "env=prod,team=ml," + a56},
       "Error: invalid argument \"env=prod,team=ml," + std::string(23, 'a') +
           "\"... for \"--labels\" flag: " + a40 + "... must be formatted as key=value\n"},
      {{"billing", "v1alpha1", "calculator", "estimate", "--offer-types",
        "offer_type_unspecified," + a56},
       "Error: invalid argument \"offer_type_unspecified," + std::string(17, 'a') +
           "\"... for \"--offer-types\" flag: unexpected flag value \"" + a40 +
           "\".... Possible values: offer_type_unspecified|offer_type_contract_price\n"},
      {{"compute", "disk", "update", kDisk, "--labels-remove", "a\"" + a56},
       "Error: invalid argument \"a\\\"" + std::string(38, 'a') +
           "\"... for \"--labels-remove\" flag: parse error on line 1, column 2: bare \" in "
           "non-quoted field\n"},
  };
  for (const Case& c : cases) ExpectRefused(c.args, c.error);
}

TEST_F(RequestInputTest, AFileThatCannotBeReadGivesTheReadError) {
  const std::string dir = cli_.HomePath("documents");
  std::filesystem::create_directories(dir);
  ExpectRefused({"compute", "disk", "create", "--file", dir}, "read " + dir + ": is a directory");
  const std::string missing = cli_.HomePath("missing.yaml");
  ExpectRefused({"compute", "disk", "create", "--file", missing},
                "open " + missing + ": no such file or directory");
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::request_input_e2e

namespace quorix::cli::generated::compute::v1::request_input_e2e {
namespace {

// What the protocol-buffer JSON reader takes but JSON is not, from each of the three
// sources of a document: refused with its line and column, before anything is sent.
TEST_F(RequestInputTest, WhatIsNotJsonIsRefusedFromEverySource) {
  const struct {
    std::string name;
    std::string doc;
    std::string error;
  } cases[] = {
      {"trailing comma", R"({"metadata": {"name": "a"},})",
       R"(line 1, column 28: expected a member name in double quotes, found "}")"},
      {"single quotes", "{'metadata': {'name': 'a'}}",
       R"(line 1, column 2: expected a member name in double quotes, found "'")"},
      {"raw escape", "{\"metadata\": {\"name\": \"a\x1b[31mb\"}}",
       R"(line 1, column 25: control character \x1b in a string (write it escaped))"},
      {"key twice", "{\"metadata\": {\"name\": \"a\",\n  \"name\": \"b\"}}",
       R"(line 2, column 3: member "name" given twice)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteFile("doc.json", c.doc);
    ExpectRefused({"compute", "disk", "create", "--file", file},
                  "Error: read protojson from file specified by --file: " + c.error);
    ExpectRefused({"compute", "disk", "create", "-"},
                  "Error: read protojson from stdin: " + c.error, c.doc);
    ExpectRefused({"compute", "disk", "create", c.doc},
                  "Error: read protojson from positional arguments: " + c.error);
  }
  // The same document as JSON is taken and sent.
  const std::string good =
      WriteFile("good.json",
                R"({"metadata": {"name": "a"}, "spec": {"size_bytes": 1, "type": "NETWORK_SSD"}})");
  e2e::RunResult r = cli_.Run({"compute", "disk", "create", "--file", good, "--async"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls("/quorix.compute.v1.DiskService/Create").size(), 1u);
}

// What the protocol-buffer reader refuses without a place ("Missing low surrogate.",
// "Invalid unicode code point.", "Number exceeds the range of double."), from each source:
// refused with the line and column where it stands.
TEST_F(RequestInputTest, LoneSurrogatesAndNumbersPastADoubleNameTheirPlace) {
  const struct {
    std::string name;
    std::string doc;
    std::string error;
  } cases[] = {
      {"a high surrogate alone", R"({"metadata": {"name": "a\ud800"}})",
       R"(line 1, column 25: \ud800 is half of a surrogate pair, without its low half)"},
      {"a high surrogate before another escape",
       "{\"metadata\": {\n  \"name\": \"\\uD83D\\u0041\"}}",
       R"(line 2, column 12: \uD83D is half of a surrogate pair, without its low half)"},
      {"a low surrogate alone", R"({"metadata": {"labels": {"\udc00": "x"}}})",
       R"(line 1, column 27: \udc00 is half of a surrogate pair, without its high half)"},
      {"1e400", R"({"spec": {"size_bytes": 1e400}})",
       R"(line 1, column 25: number 1e400 is out of the range of a double)"},
      {"-1e400 in a label", R"({"metadata": {"labels": {"a": -1e400}}})",
       R"(line 1, column 31: number -1e400 is out of the range of a double)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteFile("doc.json", c.doc);
    ExpectRefused({"compute", "disk", "create", "--file", file},
                  "Error: read protojson from file specified by --file: " + c.error + "\n");
    ExpectRefused({"compute", "disk", "create", "-"},
                  "Error: read protojson from stdin: " + c.error + "\n", c.doc);
    ExpectRefused({"compute", "disk", "create", c.doc},
                  "Error: read protojson from positional arguments: " + c.error + "\n");
  }
  // A pair is one character, sent as it is; a number too small for a double reads as zero.
  const std::string good = WriteFile(
      "good.json",
      R"({"metadata": {"name": "a\ud83d\ude00"}, "spec": {"size_bytes": 1e-400, "type": "NETWORK_SSD"}})");
  e2e::RunResult r = cli_.Run({"compute", "disk", "create", "--file", good, "--async"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto sent = OnlyRequest<::quorix::compute::v1::CreateDiskRequest>(
      "/quorix.compute.v1.DiskService/Create");
  EXPECT_EQ(sent.metadata().name(), "a\xf0\x9f\x98\x80");
  EXPECT_EQ(sent.spec().size_bytes(), 0);
}

// The reader knows a field by its name and its JSON name and would send whichever the
// document gives last: a document or a flag's value that gives both is refused at the
// second, from every source, and nothing is sent.
TEST_F(RequestInputTest, AFieldUnderBothItsNamesIsRefusedFromEverySource) {
  const std::string doc =
      R"({"metadata":{"parent_id":"project-e00aaaaaaaaaaaaaaaaa","parentId":"project-e00bbbbbbbbbbbbbbbbb"}})";
  const std::string problem = "1:57: metadata: duplicate field \"parentId\"\n";
  ExpectRefused({"compute", "disk", "create", doc, "--async"},
                "Error: read protojson from positional arguments: " + problem);
  ExpectRefused({"compute", "disk", "create", "-", "--async"},
                "Error: read protojson from stdin: " + problem, doc);
  ExpectRefused({"compute", "disk", "create", "--file", WriteFile("both.json", doc), "--async"},
                "Error: read protojson from file specified by --file: " + problem);
  ExpectRefused({"compute", "disk", "update", kDisk, doc},
                "Error: read protojson from positional arguments: " + problem);
  ExpectRefused({"compute", "instance", "create", "--name", "vm", "--network-interfaces",
                 R"([{"name":"eth0","subnet_id":"a","subnetId":"b"}])", "--async"},
                "Error: read protojson from --network-interfaces: 1:33: [0]: duplicate field "
                "\"subnetId\"\n");

  // One name each is taken, whichever it is.
  for (const char* name : {"parent_id", "parentId"}) {
    const std::string one = std::string(R"({"metadata":{")") + name +
                            R"(":"project-e00bbbbbbbbbbbbbbbbb","name":"a"}})";
    e2e::RunResult r = cli_.Run({"compute", "disk", "create", one, "--async"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<::quorix::compute::v1::CreateDiskRequest>(
        "/quorix.compute.v1.DiskService/Create");
    EXPECT_EQ(sent.metadata().parent_id(), "project-e00bbbbbbbbbbbbbbbbb");
    platform_->ClearCalls();
  }
}

// The reader's own errors name their line and column too, and show the document's words
// escaped, never stripped.
TEST_F(RequestInputTest, JsonReaderErrorsNameTheirPlaceAndShowEscapes) {
  const std::string file =
      WriteFile("doc.json", "{\n  \"spec\": {\"bad\\u001b[31mfield\": 1}\n}\n");
  ExpectRefused({"compute", "disk", "create", "--file", file},
                "Error: read protojson from file specified by --file: 2:12: spec: unknown field "
                "\"bad\\x1b[31mfield\"\n");
  ExpectRefused({"compute", "disk", "create", R"({"spec": {"size_bytes": "ten"}})"},
                "Error: read protojson from positional arguments: 1:25: spec.size_bytes: "
                "invalid value \"ten\" for type TYPE_INT64\n");
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::request_input_e2e
