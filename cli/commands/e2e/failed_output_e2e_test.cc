// The real program with its standard output on a full device (/dev/full) through every
// way it prints: each output form of a listing, help, completion scripts, the
// documentation, log reads and following them. Each run ends with the one error line and a
// non-zero exit, instead of success with nothing written, and so does a run whose standard
// output is closed; a reader that closed its pipe ends the run quietly, by SIGPIPE, as
// ever, or with it ignored, by the run's own outcome.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"

namespace quorix::e2e {
namespace {

constexpr char kProject[] = "project-e00full";
constexpr char kNoSpace[] = "Error: write output: no space left on device\n";

class FailedOutputTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    for (const char* name : {"data-a", "data-b"}) {
      ::quorix::compute::v1::Disk disk;
      disk.mutable_metadata()->set_id(std::string("computedisk-e00") + name);
      disk.mutable_metadata()->set_parent_id(kProject);
      disk.mutable_metadata()->set_name(name);
      platform_->Put(disk);
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    logs_.AddEntry({{"__bucket__", "b"}, {"app", "web"}, {"level", "info"}},
                   std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - 60'000000000,
                   "started");
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", logs_.BaseUrl());
  }

  tests::fakelogs::FakeLogServer logs_;
};

TEST_F(FailedOutputTest, EveryWayOfPrintingEndsWithTheWriteFailure) {
  const std::vector<std::string> list = {"compute", "disk", "list", "--format"};
  const std::vector<std::string> query = {"logging",  "query",
                                          "--bucket", "b",
                                          "--since",  "2024-01-31T11:00:00Z",
                                          "--until",  "2099-01-31T13:00:00Z"};
  const struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"version", {"version"}},
      {"root help", {"--help"}},
      {"generated command help", {"compute", "disk", "list", "--help"}},
      {"completion script", {"completion", "bash"}},
      {"documentation", {"docs", "telemetry-commands"}},
      {"documentation tree", {"docs", "mcp"}},
      {"json", Words(list, {"json"})},
      {"yaml", Words(list, {"yaml"})},
      {"table", Words(list, {"table"})},
      {"text", Words(list, {"text"})},
      {"jsonpath", Words(list, {"jsonpath={.items[*].metadata.name}"})},
      {"log query", query},
      {"log query json", Words(query, {"--format", "json"})},
      // The follow stops at its first failed write instead of polling on for good.
      {"log follow", {"logging", "query", "--bucket", "b", "--follow"}},
  };
  cli_.SetStdout(CliRunner::Stdout::kFullDevice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run still going after this is killed: 137.
    const RunResult r = cli_.Run(c.args, "", std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, kNoSpace);
  }
}

// A reader that closed its pipe ends the run quietly: by SIGPIPE at its default action, or,
// with it ignored where the program was started (`trap '' PIPE`), by the run's own outcome,
// the failed write told nothing.
TEST_F(FailedOutputTest, AReaderThatClosedItsPipeEndsTheRunQuietly) {
  const struct {
    const char* name;
    CliRunner::Stdout to;
    int exit_code;
  } modes[] = {{"SIGPIPE at its default", CliRunner::Stdout::kClosedPipe, 128 + SIGPIPE},
               {"SIGPIPE ignored", CliRunner::Stdout::kClosedPipeSigpipeIgnored, 0}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    cli_.SetStdout(mode.to);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"version"},
                                               {"compute", "disk", "list", "--format", "json"},
                                               {"logging", "query", "--bucket", "b", "--follow"}}) {
      SCOPED_TRACE(args[0]);
      const RunResult r = cli_.Run(args, "", std::chrono::seconds(30));
      EXPECT_EQ(r.exit_code, mode.exit_code);
      EXPECT_EQ(r.err, "");
    }
  }
}

// A closed standard output is no file for the program's own descriptors to take: what the
// run prints goes nowhere and fails as on a full device, and the configuration it read
// (and the lock beside it) never receives it.
TEST_F(FailedOutputTest, AClosedStandardOutputFailsTheRunAndReceivesNothing) {
  const std::string config = cli_.HomePath(".quorix/config.yaml");
  const auto contents = [&config] {
    std::ifstream in(config, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = contents();
  cli_.SetStdout(CliRunner::Stdout::kClosed);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"version"}, {"profile", "list"}, {"compute", "disk", "list", "--format", "json"}}) {
    SCOPED_TRACE(args[0]);
    const RunResult r = cli_.Run(args, "", std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, "Error: write output: bad file descriptor\n");
  }
  EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace quorix::e2e
