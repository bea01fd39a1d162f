// RunInstanceLogs with a fake instance reader and a client on the loopback log server: where
// the project and the resource selector come from, and which failure stops the run first.
#include "cli/commands/compute/instancelogs/instance_logs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/runtime/errors/errors.h"
#include "tests/fakelogs/fake_log_server.h"

namespace quorix::cli::custom::compute {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using tests::fakelogs::FakeLogServer;

constexpr char kInstance[] = "computeinstance-e00vm1";
constexpr int64_t kBase = 1706702400'000000000;  // 2024-01-31T12:00:00Z

class InstanceLogsRunTest : public ::testing::Test {
 protected:
  InstanceLogsRunTest() {
    logs_.AddEntry({{"__bucket__", "sp_serial"}, {"sp_resource_id", kInstance}}, kBase,
                   "booting kernel");
    auto [params, flags] = logs::NewParams(
        {logs::WithBuckets({std::string(kSerialPortBucket)}), logs::WithSince("1d")});
    options_.read.params = *params;
    deps_.instance_project = [this](const vosdk::conn::CallContext&,
                                    std::string_view id) -> Result<std::string> {
      asked_.emplace_back(id);
      return owner_;
    };
    deps_.connect =
        [this](std::string_view project) -> Result<std::shared_ptr<::o11y::lokiapi::Client>> {
      connected_.emplace_back(project);
      if (project.empty()) return Fail(errors::NewInvalidArgumentError(Error("no project")));
      auto client = ::o11y::lokiapi::NewClient(
          logs_.BaseUrl() + "/projects/" + std::string(project), nullptr);
      return std::shared_ptr<::o11y::lokiapi::Client>(std::move(*client));
    };
    deps_.read.io.out = &out_;
    deps_.read.io.err = &out_;
    deps_.read.io.now = [] {
      return Timestamp(std::chrono::nanoseconds(kBase)) + std::chrono::hours(1);
    };
  }

  FakeLogServer logs_;
  InstanceLogsOptions options_;
  InstanceLogsDeps deps_;
  Result<std::string> owner_ = std::string("project-e00owner");
  std::vector<std::string> asked_, connected_;
  std::ostringstream out_;
};

TEST_F(InstanceLogsRunTest, TheProjectAndTheSelector) {
  struct Case {
    std::string name, argument, id_flag, project_flag, owner;
    std::vector<std::string> asked;
    std::string project, selector;
  };
  const std::string instance_selector =
      std::string("{__bucket__=\"sp_serial\",sp_resource_id=\"") + kInstance + "\"}";
  const std::vector<Case> cases = {
      {"the instance's project",
       kInstance,
       "",
       "",
       "project-e00owner",
       {kInstance},
       "project-e00owner",
       instance_selector},
      {"--id names the instance",
       "",
       kInstance,
       "",
       "project-e00owner",
       {kInstance},
       "project-e00owner",
       instance_selector},
      {"--project-id reads no instance",
       kInstance,
       "",
       "project-e00given",
       "",
       {},
       "project-e00given",
       instance_selector},
      {"no ID: the bucket alone",
       "",
       "",
       "project-e00given",
       "",
       {},
       "project-e00given",
       "{__bucket__=\"sp_serial\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    connected_.clear();
    owner_ = c.owner;
    const int before = logs_.RequestCount();
    options_.id_argument = c.argument;
    options_.id_flag = c.id_flag;
    options_.read.params.project_id = c.project_flag;
    ASSERT_THAT(RunInstanceLogs(options_, deps_), IsOk());
    EXPECT_THAT(asked_, ElementsAreArray(c.asked));
    EXPECT_THAT(connected_, ElementsAre(c.project));
    const auto requests = logs_.Requests();
    ASSERT_GT(static_cast<int>(requests.size()), before);
    EXPECT_EQ(requests[before].path, "/projects/" + c.project + "/loki/api/v1/query_range");
    EXPECT_EQ(requests[before].Param("base_query"), c.selector);
  }
  EXPECT_THAT(out_.str(), ::testing::HasSubstr("| booting kernel\nTotal: 1\n"));
}

TEST_F(InstanceLogsRunTest, FailuresStopTheRunBeforeAnyRead) {
  // Two different IDs: nothing is read.
  options_.id_argument = kInstance;
  options_.id_flag = "computeinstance-e00other";
  Status s = RunInstanceLogs(options_, deps_);
  EXPECT_EQ(errors::ExitCode(s), 3);
  EXPECT_THAT(asked_, IsEmpty());
  EXPECT_THAT(connected_, IsEmpty());

  // A run without dependencies cannot read the instance: no client is made.
  options_.id_flag = "";
  owner_ = Fail(Error("no dependencies"));
  EXPECT_THAT(RunInstanceLogs(options_, deps_), IsErrorWithMessage("no dependencies"));
  EXPECT_THAT(connected_, IsEmpty());

  // An instance outside a project and no profile project: the client's error, no read.
  owner_ = std::string();
  s = RunInstanceLogs(options_, deps_);
  EXPECT_EQ(errors::ExitCode(s), 3);
  EXPECT_THAT(connected_, ElementsAre(""));
  EXPECT_EQ(logs_.RequestCount(), 0);
}

TEST(InstanceLogsFlagsTest, TheIdAndTheQueryLandInTheirFields) {
  struct Case {
    std::vector<std::string> argv;
    bool ok;
    std::string id, query;
  };
  for (const Case& c : std::vector<Case>{
           {{}, true, "", ""},
           {{"--id", "computeinstance-e00a"}, true, "computeinstance-e00a", ""},
           {{"--query={} |= \"boot\""}, true, "", "{} |= \"boot\""},
           {{"--query"}, false, "", ""},
           {{"--since", "1h"}, false, "", ""},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("logs");
    InstanceLogsOptions options;
    AddInstanceLogsFlags(fs, options);
    EXPECT_EQ(static_cast<bool>(fs.Parse(c.argv)), c.ok);
    EXPECT_EQ(options.id_flag, c.id);
    EXPECT_EQ(options.read.query, c.query);
    EXPECT_THAT(options.id_argument, IsEmpty());
  }
}

}  // namespace
}  // namespace quorix::cli::custom::compute
