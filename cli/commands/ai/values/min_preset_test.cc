#include "cli/commands/ai/values/min_preset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/values/testing/secrets_platform.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace compute = ::quorix::compute::v1;
using testing::kSecretsProject;

struct PresetSize {
  std::string name;
  std::optional<std::tuple<int, int, int>> resources;  // GPUs, vCPUs, GiB
};

compute::Platform MakePlatform(const std::vector<PresetSize>& presets) {
  compute::Platform platform;
  platform.mutable_metadata()->set_id("computeplatform-e00gpu");
  platform.mutable_metadata()->set_parent_id(kSecretsProject);
  platform.mutable_metadata()->set_name("gpu-h100");
  for (const PresetSize& p : presets) {
    compute::Preset* preset = platform.mutable_spec()->add_presets();
    preset->set_name(p.name);
    if (!p.resources) continue;
    preset->mutable_resources()->set_gpu_count(std::get<0>(*p.resources));
    preset->mutable_resources()->set_vcpu_count(std::get<1>(*p.resources));
    preset->mutable_resources()->set_memory_gibibytes(std::get<2>(*p.resources));
  }
  return platform;
}

TEST(MinPresetTest, FewestGpusThenVcpusThenMemoryTheEarliestOfEquals) {
  struct Case {
    std::vector<PresetSize> presets;
    std::string want;
  };
  const Case cases[] = {
      {{{"A", {{1, 16, 200}}}, {"B", {{1, 8, 100}}}, {"C", {{0, 32, 300}}}}, "C"},
      {{{"A", {{1, 8, 100}}}, {"B", {{1, 8, 100}}}}, "A"},
      {{{"A", {{1, 8, 200}}}, {"B", {{1, 8, 100}}}}, "B"},
      {{{"A", {{2, 4, 10}}}, {"B", {{1, 64, 900}}}}, "B"},
      {{{"A", {{0, 2, 8}}}, {"none", std::nullopt}}, "none"},
      {{{"only", {{8, 128, 1600}}}}, "only"},
  };
  for (const Case& c : cases) {
    auto preset = MinPreset(MakePlatform(c.presets), "gpu-h100");
    ASSERT_THAT(preset, IsOk());
    EXPECT_EQ(*preset, c.want);
  }
  auto none = MinPreset(MakePlatform({}), "gpu-h100");
  EXPECT_THAT(none, IsErrorWithMessage("no presets for platform gpu-h100 found, specify other "
                                       "platform using --platform flag"));
  EXPECT_THAT(none, IsErrorKind<errors::InvalidArgumentError>());
}

class ResolveMinPresetTest : public testing::SecretsPlatformTest {};

TEST_F(ResolveMinPresetTest, FetchesThePlatformByNameUnderTheParent) {
  platform_->Put(MakePlatform({{"8gpu", {{8, 128, 1600}}}, {"1gpu", {{1, 16, 200}}}}));
  auto preset = ResolveMinPreset(ctx_, sdk(), kSecretsProject, "gpu-h100");
  ASSERT_THAT(preset, IsOk());
  EXPECT_EQ(*preset, "1gpu");
  auto calls = platform_->Calls("/quorix.compute.v1.PlatformService/GetByName");
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const ::quorix::common::v1::GetByNameRequest&>(*calls[0].request);
  EXPECT_EQ(sent.parent_id(), kSecretsProject);
  EXPECT_EQ(sent.name(), "gpu-h100");

  auto missing = ResolveMinPreset(ctx_, sdk(), kSecretsProject, "cpu-x");
  EXPECT_THAT(missing, IsErrorKind<errors::ExtraCallError>());
}

}  // namespace
}  // namespace quorix::cli::ai
