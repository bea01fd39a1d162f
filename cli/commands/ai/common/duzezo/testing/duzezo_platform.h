// The create platform of the job tests (presets, secrets, an SDK with a parent) with a
// DuzezoRunImpl parsed from a command line.
//
//   class MyTest : public testing::DuzezoPlatformTest {};
//   TEST_F(MyTest, ...) {
//     auto run = Parsed({"--image", "ubuntu", "--primary-route-port", "8888"});
//     ASSERT_THAT(run->Init(Deps()), IsOk());
//   }
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_DUZEZO_PLATFORM_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_DUZEZO_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"

namespace quorix::cli::ai::testing {

inline constexpr char kDuzezoCreate[] = "/quorix.ai.v1.DuzezoService/Create";

class DuzezoPlatformTest : public CreatePlatformTest {
 protected:
  /// A state with `args` parsed by the create's flags.
  std::unique_ptr<DuzezoRunImpl> Parsed(const std::vector<std::string>& args) {
    auto run = std::make_unique<DuzezoRunImpl>();
    flag_sets_.push_back(run->NewFlagSet());
    EXPECT_THAT(flag_sets_.back()->Parse(args), IsOk());
    return run;
  }
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_DUZEZO_PLATFORM_H_
