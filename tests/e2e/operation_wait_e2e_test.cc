// `operation wait` in the real binary, against the fake platform, for services of several
// groups: an operation that ends in failure fails the wait with the same message and exit
// code whether the wait sees it end or finds it already ended, and one found already
// successful prints its resource; the progress view on a terminal of each width draws the
// server's texts (IDs, descriptions, steps) with their controls shown as text.
#include <gmock/gmock.h>
#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/kms/v1/symmetric_key.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/hostile_text.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/e2e/run_on_terminal.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::e2e {
namespace {

using ::quorix::common::v1::Operation;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kProject[] = "project-e00one0001";
constexpr char kOpGet[] = "/quorix.common.v1.OperationService/Get";

// A service's resource and the words of its operation group.
struct Service {
  std::string name;
  std::vector<std::string> words;
  std::string get;  // the resource's Get method
  std::string resource_id;
};

std::vector<Service> Services() {
  return {
      {"compute disk",
       {"compute", "disk", "operation"},
       "/quorix.compute.v1.DiskService/Get",
       "computedisk-e00d1"},
      {"kms symmetric-key",
       {"kms", "symmetric-key", "operation"},
       "/quorix.kms.v1.SymmetricKeyService/Get",
       "kmssymkey-e00k1"},
  };
}

// Operation `id` over `resource_id`, done with `code` and `message` when `done`.
Operation MakeOperation(const std::string& id, const std::string& resource_id, bool done, int code,
                        const std::string& message) {
  Operation op;
  op.set_id(id);
  op.set_resource_id(resource_id);
  *op.mutable_created_at() = google::protobuf::util::TimeUtil::GetCurrentTime();
  if (!done) return op;
  *op.mutable_finished_at() = op.created_at();
  op.mutable_status()->set_code(code);
  op.mutable_status()->set_message(message);
  return op;
}

class OperationWaitTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    compute::v1::Disk disk;
    disk.mutable_metadata()->set_id("computedisk-e00d1");
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name("disk-1");
    platform_->Put(disk);
    kms::v1::SymmetricKey key;
    key.mutable_metadata()->set_id("kmssymkey-e00k1");
    key.mutable_metadata()->set_parent_id(kProject);
    key.mutable_metadata()->set_name("key-1");
    platform_->Put(key);
  }

  RunResult Wait(const Service& service, const std::vector<std::string>& args) {
    return cli_.Run(Words(Words(service.words, {"wait"}), args));
  }
};

TEST_F(OperationWaitTest, AFailedOperationFailsTheWaitWhateverTheTiming) {
  for (const Service& service : Services()) {
    SCOPED_TRACE(service.name);
    // Seen to end while waited for: running at the first read, failed at the second.
    platform_->ClearCalls();
    platform_->Respond(kOpGet, MakeOperation("op-seen", service.resource_id, false, 0, ""));
    platform_->Respond(kOpGet, MakeOperation("op-seen", service.resource_id, true, 9, "boom"));
    const RunResult seen = Wait(service, {"op-seen"});
    EXPECT_EQ(seen.exit_code, 1) << seen.err;
    EXPECT_THAT(seen.err, HasSubstr("operation failed [id=op-seen, code=9]: boom"));
    EXPECT_THAT(seen.out, IsEmpty());

    // Found already failed: the same report and exit code, and no resource fetched.
    platform_->ClearCalls();
    platform_->Respond(kOpGet, MakeOperation("op-seen", service.resource_id, true, 9, "boom"));
    const RunResult found = Wait(service, {"--id", "op-seen"});
    EXPECT_EQ(found.exit_code, seen.exit_code) << found.err;
    // The report's first line: the request IDs after it differ from run to run.
    EXPECT_EQ(found.err.substr(0, found.err.find('\n')), seen.err.substr(0, seen.err.find('\n')));
    EXPECT_THAT(found.out, IsEmpty());
    EXPECT_TRUE(platform_->Calls(service.get).empty());
    EXPECT_EQ(platform_->Calls(kOpGet).size(), 1u);
  }
}

TEST_F(OperationWaitTest, ASuccessfulOperationFoundDonePrintsItsResource) {
  for (const Service& service : Services()) {
    SCOPED_TRACE(service.name);
    platform_->ClearCalls();
    platform_->Respond(kOpGet, MakeOperation("op-ok", service.resource_id, true, 0, ""));
    const RunResult r = Wait(service, {"op-ok", "--format", "jsonpath={.metadata.id}"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, service.resource_id + "\n");
    EXPECT_EQ(platform_->Calls(service.get).size(), 1u);
  }
}

// On a terminal the wait draws its progress view unless the command line says
// --no-progress, wherever among the words it stands, and the report of the failure is in
// the run's colours: both switches reach the writers through the run they belong to.
TEST_F(OperationWaitTest, TheRunsSwitchesReachTheViewAndTheReportOnATerminal) {
  const Service disk = Services()[0];
  const std::vector<std::string> wait = Words(disk.words, {"wait", "op-t"});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool view;
    bool red;
  } cases[] = {
      {"defaults", wait, true, true},
      {"--no-progress after the words", Words(wait, {"--no-progress"}), false, true},
      {"--no-progress before them", Words({"--no-progress"}, wait), false, true},
      {"--color=false", Words(wait, {"--color=false"}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    platform_->Respond(kOpGet, MakeOperation("op-t", disk.resource_id, false, 0, ""));
    platform_->Respond(kOpGet, MakeOperation("op-t", disk.resource_id, true, 9, "boom"));
    const RunResult r = RunOnTerminal(cli_, c.args);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(r.out.find("Waiting for operation op-t") != std::string::npos, c.view) << r.out;
    EXPECT_EQ(r.out.find("\x1b[?25l") != std::string::npos, c.view) << r.out;
    EXPECT_THAT(r.out, HasSubstr("Error: operation failed [id=op-t, code=9]: boom"));
    EXPECT_EQ(r.out.find("\x1b[31mError: ") != std::string::npos, c.red) << r.out;
  }
}

// The server's texts of an operation, each holding a terminal's controls: its ID and
// description, its tracker's and a step's descriptions. On a terminal of each width the
// view shows them with their controls as text, and no cut to the width leaves an escaped
// form short; off a terminal the wait writes none of them, as before.
TEST_F(OperationWaitTest, TheViewShowsTheServersTextsWithTheirControlsAsText) {
  const Service disk = Services()[0];
  const std::vector<std::string> wait =
      Words(disk.words, {"wait", kHostileId, "--format", "jsonpath={.metadata.name}"});
  const auto hostile = [&](bool done, int code, bool tracker) {
    Operation op = MakeOperation(kHostileId, disk.resource_id, done, code, "boom");
    op.set_description(kHostileDescription);
    if (!tracker) return op;
    auto* t = op.mutable_progress_tracker();
    t->set_description(std::string("tracker ") + kHostileDescription);
    *t->mutable_started_at() = op.created_at();
    t->mutable_work_done()->set_total_tick_count(10);
    t->mutable_work_done()->set_done_tick_count(3);
    auto* step = t->add_steps();
    step->set_description(std::string("step ") + kHostileDescription);
    *step->mutable_started_at() = op.created_at();
    return op;
  };
  for (const int cols : {30, 80, 200}) {
    for (const bool tracker : {false, true}) {
      for (const bool fails : {false, true}) {
        SCOPED_TRACE(std::to_string(cols) + " columns" + (tracker ? ", tracker" : "") +
                     (fails ? ", failing" : ""));
        platform_->ClearCalls();
        // Running at the command's read and the view's first poll, then ended.
        platform_->Respond(kOpGet, hostile(false, 0, tracker), 2);
        platform_->Respond(kOpGet, hostile(true, fails ? 9 : 0, tracker));
        const RunResult r = RunOnTerminal(cli_, wait, {}, cols);
        EXPECT_EQ(r.exit_code, fails ? 1 : 0) << r.out;
        EXPECT_EQ(HostileControlsIn(r.out), "") << r.out;
        EXPECT_EQ(CutEscapesIn(r.out), "") << r.out;
        EXPECT_THAT(r.out, HasSubstr(R"(Waiting for operation op-\x1b)")) << r.out;
        if (cols == 200) {
          EXPECT_THAT(r.out, HasSubstr(R"(Waiting for operation op-\x1b]0;pwned\a-\x1b[2J)"));
          EXPECT_THAT(r.out, HasSubstr(R"(desc \x1b]0;pwned\a \x1b[2J \x1b[5m \u202e )"
                                       R"(\u009b31m end)"));
          if (tracker) EXPECT_THAT(r.out, HasSubstr(R"(step desc \x1b]0;pwned\a)"));
        }
        if (!fails) EXPECT_THAT(r.out, HasSubstr("disk-1"));
      }
    }
  }
  // Off a terminal: the resource alone on the output, the report of a failure escaped.
  platform_->Respond(kOpGet, hostile(false, 0, true), 2);
  platform_->Respond(kOpGet, hostile(true, 0, true));
  RunResult r = cli_.Run(wait);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-1\n");
  EXPECT_EQ(HostileControlsIn(r.err), "") << r.err;
  platform_->Respond(kOpGet, hostile(false, 0, true), 2);
  platform_->Respond(kOpGet, hostile(true, 9, true));
  r = cli_.Run(wait);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(HostileControlsIn(r.err), "") << r.err;
  EXPECT_THAT(r.err, HasSubstr(R"(operation failed [id=op-\x1b]0;pwned\a-\x1b[2J, code=9]: boom)"));
}

}  // namespace
}  // namespace quorix::e2e
