// A fake platform on loopback over TLS with an SDK whose profile has a parent, the platform
// and secrets resources that creates look up, and a RunImpl parsed from a command line.
//
//   class MyTest : public testing::CreatePlatformTest {};
//   TEST_F(MyTest, ...) {
//     RunImpl run = Parsed(false, {"--image", "ubuntu", "--name", "train"});
//     ASSERT_THAT(run.Init(Deps(), true), IsOk());
//   }
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_TESTING_CREATE_PLATFORM_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_TESTING_CREATE_PLATFORM_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/text.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/core/testing/run_call.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "quorix/keepcask/v1/secret_version.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/options.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ai::testing {

/// The profile's parent: a project of the north region's routing code.
inline constexpr char kProject[] = "project-e00create";
inline constexpr char kPlatformGetByName[] = "/quorix.compute.v1.PlatformService/GetByName";
inline constexpr char kJobCreate[] = "/quorix.ai.v1.JobService/Create";
inline constexpr char kEndpointCreate[] = "/quorix.ai.v1.EndpointService/Create";

/// One preset: its name and (GPUs, vCPUs, GiB).
struct PresetSize {
  std::string name;
  std::tuple<int, int, int> resources;
};

class CreatePlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    sdk_ = NewSdk(kProject);
    ASSERT_TRUE(sdk_);
    // Every parent this suite names has its presets; both default platforms are known.
    for (const char* parent : {kProject, "project-e01other"}) {
      PutPlatform(parent, "gpu-h100-sxm",
                  {{"8gpu-128vcpu-1600gb", {8, 128, 1600}}, {"1gpu-16vcpu-200gb", {1, 16, 200}}});
      PutPlatform(parent, "gpu-h200-sxm", {{"1gpu-16vcpu-200gb", {1, 16, 200}}});
      PutPlatform(parent, "cpu-d3", {{"4vcpu-16gb", {0, 4, 16}}, {"2vcpu-8gb", {0, 2, 8}}});
      PutPlatform(parent, "empty-platform", {});
    }
  }

  /// An SDK against the platform whose profile names `parent` (none when empty).
  std::shared_ptr<vosdk::SDK> NewSdk(const std::string& parent) {
    std::vector<vosdk::Option> extra;
    if (!parent.empty()) extra.push_back(vosdk::WithParentID(parent));
    auto sdk = fakeplatform::NewPlatformSDK(*platform_, {"tok"}, std::move(extra));
    EXPECT_THAT(sdk, IsOk());
    return sdk ? *sdk : nullptr;
  }

  void PutPlatform(const std::string& parent, const std::string& name,
                   const std::vector<PresetSize>& presets) {
    compute::v1::Platform platform;
    platform.mutable_metadata()->set_id("computeplatform-e00" + std::to_string(next_id_++));
    platform.mutable_metadata()->set_parent_id(parent);
    platform.mutable_metadata()->set_name(name);
    for (const PresetSize& p : presets) {
      auto* preset = platform.mutable_spec()->add_presets();
      preset->set_name(p.name);
      preset->mutable_resources()->set_gpu_count(std::get<0>(p.resources));
      preset->mutable_resources()->set_vcpu_count(std::get<1>(p.resources));
      preset->mutable_resources()->set_memory_gibibytes(std::get<2>(p.resources));
    }
    platform_->Put(platform);
  }

  /// A secret under kProject with its primary version (none when empty).
  void PutSecret(const std::string& id, const std::string& name, const std::string& primary) {
    keepcask::v1::Secret secret;
    secret.mutable_metadata()->set_id(id);
    secret.mutable_metadata()->set_parent_id(kProject);
    secret.mutable_metadata()->set_name(name);
    if (!primary.empty()) secret.mutable_spec()->set_primary_version_id(primary);
    platform_->Put(secret);
  }

  void PutVersion(const std::string& id, const std::string& secret_id) {
    keepcask::v1::SecretVersion version;
    version.mutable_metadata()->set_id(id);
    version.mutable_metadata()->set_parent_id(secret_id);
    platform_->Put(version);
  }

  /// The dependencies of a create over the SDK, writing to out_ and err_, with an empty
  /// environment for the S3 shared configuration unless `env_` says otherwise.
  CreateDeps Deps() {
    CreateDeps deps;
    deps.ctx = testing_tree::RunCall();
    deps.sdk = sdk_;
    deps.io.out = &out_;
    deps.io.err = &err_;
    deps.io.now = [] { return ParseRFC3339("2026-03-04T10:00:00Z").value(); };
    deps.wait = {operationwait::WithInteractivity(false)};
    deps.io.env = Environment::Of({env_.begin(), env_.end()});
    return deps;
  }

  /// A state of `endpoint`'s kind with `args` parsed by the static create's flags.
  std::unique_ptr<RunImpl> Parsed(bool endpoint, const std::vector<std::string>& args) {
    auto run = std::make_unique<RunImpl>(endpoint);
    flag_sets_.push_back(NewFlagSet(*run));
    EXPECT_THAT(flag_sets_.back()->Parse(args), IsOk());
    return run;
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  std::shared_ptr<vosdk::SDK> sdk_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::vector<std::pair<std::string, std::string>> env_;
  std::vector<std::unique_ptr<flags::FlagSet>> flag_sets_;
  int next_id_ = 1;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_TESTING_CREATE_PLATFORM_H_
