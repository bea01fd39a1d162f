// What a run of a generated command registers of the schema, as the real binary reports it
// (QUORIX_TEST_SCHEMA_REPORT): its service's files, what they import and the few files
// every call may look names up in, never the whole schema; and all of it before gRPC's
// threads start, whatever the run prints, reads or fails on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/platform_fixture.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;

struct Registration {
  size_t registered = 0;
  size_t files = 0;
  size_t after_threads = 0;
  bool read = false;
};

class SchemaRegistrationTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00reg0001"));
    report_ = cli_.HomePath("schema-report");
    cli_.SetEnv("QUORIX_TEST_SCHEMA_REPORT", report_);
  }

  // Runs `words` and reads what the run reported.
  Registration RunAndRead(const std::vector<std::string>& words, RunResult* result,
                          const std::string& input = "") {
    std::remove(report_.c_str());
    *result = cli_.Run(words, input);
    Registration r;
    std::ifstream in(report_);
    std::string line;
    if (std::getline(in, line)) {
      r.read = std::sscanf(line.c_str(), "registered %zu of %zu, %zu after threads", &r.registered,
                           &r.files, &r.after_threads) == 3;
    }
    return r;
  }

  std::string report_;
};

TEST_F(SchemaRegistrationTest, AGeneratedCommandRegistersItsOwnFilesBeforeAnyThread) {
  RunResult r;
  // A disk to read, made through the binary as a user would.
  Registration made = RunAndRead({"compute", "disk", "create", "--name", "reg-disk",
                                  "--size-gibibytes", "10", "--type", "network_ssd"},
                                 &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(made.read) << "the run wrote no report";
  Registration listed =
      RunAndRead({"compute", "disk", "list", "--format", "jsonpath={.items[0].metadata.id}"}, &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string id = r.out;
  while (!id.empty() && id.back() == '\n') id.pop_back();
  ASSERT_THAT(id, HasSubstr("disk-"));
  const std::string json_input = R"({"id": ")" + id + R"("})";

  struct Case {
    std::string name;
    std::vector<std::string> words;
    bool succeeds;
    std::string stdin_text = "";
  };
  const std::vector<Case> cases = {
      {"get as table", {"compute", "disk", "get", id}, true},
      {"get as json", {"compute", "disk", "get", id, "--format", "json"}, true},
      {"get as yaml", {"compute", "disk", "get", id, "--format", "yaml"}, true},
      {"get from a document on standard input", {"compute", "disk", "get", "-"}, true, json_input},
      {"operation list", {"compute", "disk", "operation", "list", "--resource-id", id}, true},
      {"a missing resource's error details",
       {"compute", "disk", "get", "disk-e00none000001"},
       false},
      {"operation get without its ID", {"compute", "disk", "operation", "get"}, false},
      {"a missing required flag", {"compute", "disk", "get-by-name"}, false},
  };
  std::vector<Registration> seen = {made, listed};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registration got = RunAndRead(c.words, &r, c.stdin_text);
    ASSERT_TRUE(got.read) << "the run wrote no report: " << r.err;
    EXPECT_EQ(r.exit_code == 0, c.succeeds) << r.out << r.err;
    seen.push_back(got);
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i < 2 ? std::string(i == 0 ? "create" : "list") : cases[i - 2].name);
    // Far from the whole schema: the service's closure is a few dozen files.
    EXPECT_GT(seen[i].registered, 0u);
    EXPECT_LT(seen[i].registered * 4, seen[i].files);
    EXPECT_EQ(seen[i].after_threads, 0u);
  }
}

TEST_F(SchemaRegistrationTest, StartUpRegistersNothing) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"version"}, {"--help"}}) {
    RunResult r;
    Registration got = RunAndRead(words, &r);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.registered, 0u) << words[0];
  }
}

}  // namespace
}  // namespace quorix::e2e
