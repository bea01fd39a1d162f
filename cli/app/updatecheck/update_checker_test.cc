#include "cli/app/updatecheck/update_checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/line_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/testing/step_run.h"
#include "cli/runtime/grpc/headers/container.h"
#include "tests/fakerelease/fake_release_server.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::updatecheck {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using tests::fakerelease::FakeReleaseServer;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

class CheckerLines : public log::Handler {
 public:
  bool Enabled(log::Level) const override { return true; }
  void Handle(const log::Record& r) override {
    std::lock_guard lock(mu_);
    lines_.push_back(log::FormatRecord(r, false));
  }
  bool Has(std::string_view part) const {
    std::lock_guard lock(mu_);
    for (const std::string& l : lines_) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

// `quorix disk get` with the run's dependencies and container in its context.
class UpdateCheckerTest : public ::testing::Test {
 protected:
  UpdateCheckerTest() : lines_(std::make_shared<CheckerLines>()) {
    WriteFile(home_.Path("bin/quorix"), "binary");
    env_.executable = [this]() -> Result<std::string> { return home_.Path("bin/quorix"); };
    env_.base_url = [this]() -> Result<std::string> { return server_.BaseURL(); };
    env_.current_version = [](std::optional<Error>*) { return std::string("0.12.295"); };
    server_.SetFile("/cli/release/stable", "0.12.296\n");

    auto disk = std::make_unique<Command>("disk");
    auto get = std::make_unique<Command>("get");
    get_ = get.get();
    disk->AddCommand(std::move(get));
    root_.AddCommand(std::move(disk));
    auto deps = std::make_shared<Deps>();
    deps->logger = log::Logger(lines_);
    container_ = std::make_shared<headers::Container>();
    get_->SetContext(WithDeps(testing_deps::RunContext({}, container_), deps));
  }

  std::vector<std::string> Summaries() const {
    std::vector<std::string> out;
    for (const headers::Trailers& t : container_->GetTrailers()) {
      for (const auto& w : t.Warnings->warnings()) out.push_back(w.summary());
    }
    return out;
  }

  TempHome home_;
  FakeReleaseServer server_;
  std::shared_ptr<CheckerLines> lines_;
  CheckEnv env_;
  Command root_{"quorix"};
  Command* get_ = nullptr;
  std::shared_ptr<headers::Container> container_;
};

TEST_F(UpdateCheckerTest, NewerVersionLeavesOneWarningInTheContainer) {
  UpdateChecker checker(env_);
  checker.short_command = std::chrono::nanoseconds(0);
  testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
  ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
  ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  EXPECT_THAT(Summaries(), ::testing::ElementsAre("There is a new quorix version '0.12.296' "
                                                  "available. Current version is '0.12.295'."));
  const auto requests = server_.Requests();
  ASSERT_THAT(requests, SizeIs(1));
  EXPECT_THAT(requests[0].user_agent,
              ::testing::EndsWith(" (update-check-background cmd/quorix-disk-get)"));
}

TEST_F(UpdateCheckerTest, SameVersionLeavesNothing) {
  server_.SetFile("/cli/release/stable", "0.12.295");
  UpdateChecker checker(env_);
  checker.short_command = std::chrono::nanoseconds(0);
  testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
  ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
  ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
}

TEST_F(UpdateCheckerTest, FailedCheckIsLoggedAndLeavesNothing) {
  server_.SetAnswer("/cli/release/stable", {404, "gone"});
  UpdateChecker checker(env_);
  checker.short_command = std::chrono::nanoseconds(0);
  testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
  ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
  ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
  EXPECT_TRUE(lines_->Has("check update failed"));
}

TEST_F(UpdateCheckerTest, ShortCommandDoesNotWait) {
  server_.SetDelay(std::chrono::milliseconds(500));
  UpdateChecker checker(env_);
  testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
  ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
  ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  EXPECT_TRUE(lines_->Has("short command, don't wait for check result."));
  // The answer (a newer version) comes well within the wait limit, so a checker that
  // waited would have left its warning here.
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
  checker.WaitForCheck();
}

TEST_F(UpdateCheckerTest, LongCommandWaitsOnlyUpToTheLimit) {
  server_.SetDelay(std::chrono::milliseconds(1500));
  UpdateChecker checker(env_);
  checker.short_command = std::chrono::nanoseconds(0);
  checker.wait_limit = std::chrono::milliseconds(100);
  testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
  ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
  ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  EXPECT_TRUE(lines_->Has("check is too long, skip it"));
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
  checker.WaitForCheck();
}

TEST_F(UpdateCheckerTest, SwitchedOffByTestRunsAndValidateOnly) {
  for (auto [name, value] :
       {std::pair{"QUORIX_CLI_TEST", "1"},
        std::pair{"QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})"}}) {
    // The command's own environment switches it off, whatever the process's holds.
    get_->SetContext(WithEnvironment(get_->TreeContext(), Environment::Of({{name, value}})));
    UpdateChecker checker(env_);
    checker.short_command = std::chrono::nanoseconds(0);
    testing_tree::StepRun run(*get_, get_->TreeContext());  // the steps of a run of get
    ASSERT_THAT(checker.PreRunE(run.run, {}), IsOk());
    ASSERT_THAT(checker.PostRunE(run.run, {}), IsOk());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_THAT(server_.Requests(), IsEmpty());
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
}

TEST_F(UpdateCheckerTest, CommandWithoutDependenciesIsAnError) {
  Command bare("bare");
  testing_tree::StepRun run(bare, testing_deps::RunContext(bare.TreeContext()));
  UpdateChecker checker(env_);
  EXPECT_FALSE(checker.PreRunE(run.run, {}));
  EXPECT_FALSE(checker.PostRunE(run.run, {}));
}

}  // namespace
}  // namespace quorix::cli::updatecheck
