// The pickers' orders and labels: what the user reads in each list, and the order in which
// the candidates come.
#include "cli/commands/ai/create/wizard/pickers_labels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorix::cli::ai {
namespace {

namespace compute_pb = ::quorix::compute::v1;
namespace iam_pb = ::quorix::iam::v2;
using ::testing::ElementsAre;

iam_pb::Project Project(std::string id, std::string name, std::string region, int state) {
  iam_pb::Project p;
  p.mutable_metadata()->set_id(std::move(id));
  p.mutable_metadata()->set_name(std::move(name));
  p.mutable_spec()->set_region(std::move(region));
  if (state != 0) {
    p.mutable_status()->set_project_state(static_cast<iam_pb::ProjectStatus::ProjectState>(state));
  }
  return p;
}

compute_pb::Platform Platform(std::string name, std::string description) {
  compute_pb::Platform p;
  p.mutable_metadata()->set_id("computeplatform-e00" + name);
  p.mutable_metadata()->set_name(std::move(name));
  p.mutable_spec()->set_human_readable_name(std::move(description));
  return p;
}

compute_pb::Preset Preset(std::string name, int vcpu, int gib, int gpu) {
  compute_pb::Preset p;
  p.set_name(std::move(name));
  if (vcpu != 0 || gib != 0 || gpu != 0) {
    p.mutable_resources()->set_vcpu_count(vcpu);
    p.mutable_resources()->set_memory_gibibytes(gib);
    p.mutable_resources()->set_gpu_count(gpu);
  }
  return p;
}

TEST(ProjectChoiceLabelTest, PartsOnlyWhenPresentAndTheCurrentOneMarked) {
  struct Case {
    iam_pb::Project project;
    std::string current;
    std::string label;
  };
  for (const Case& c : std::vector<Case>{
           {Project("project-e00a", "research", "eu-north1", iam_pb::ProjectStatus::ACTIVE), "",
            "project-e00a (research, region=eu-north1, state=active)"},
           {Project("project-e00a", "", "", 0), "", "project-e00a"},
           {Project("project-e00a", "", "", 0), " project-e00a ", "project-e00a [current]"},
           {Project("project-e00a", "  lab ", "", iam_pb::ProjectStatus::CREATING), "project-e00b",
            "project-e00a (lab, state=creating)"},
           {Project("project-e00a", "", " us-central1", 0), "project-e00a",
            "project-e00a (region=us-central1) [current]"},
       }) {
    EXPECT_EQ(ProjectChoiceLabel(c.project, c.current), c.label);
  }
}

TEST(PlatformChoiceLabelsTest, SharedDescriptionsGetTheNameAndMissingOnesShowIt) {
  std::vector<compute_pb::Platform> platforms = {
      Platform("gpu-h100-sxm", "NVIDIA H100"), Platform("gpu-h100-b", "NVIDIA H100"),
      Platform("cpu-d3", ""), Platform("gpu-h200-sxm", " NVIDIA H200 ")};
  EXPECT_THAT(PlatformChoiceLabels(platforms, "cpu-d3"),
              ElementsAre("NVIDIA H100 (gpu-h100-sxm)", "NVIDIA H100 (gpu-h100-b)",
                          "cpu-d3 [current]", "NVIDIA H200"));
  // Marked by its name, whatever the description shows.
  EXPECT_EQ(PlatformChoiceLabelWithTiebreaker(platforms[3], " gpu-h200-sxm", false),
            "NVIDIA H200 [current]");
  EXPECT_EQ(PlatformChoiceLabelWithTiebreaker(platforms[3], "", true),
            "NVIDIA H200 (gpu-h200-sxm)");
}

TEST(PresetChoiceLabelTest, GpuPartOnlyWithGpus) {
  EXPECT_EQ(PresetChoiceLabel(Preset("1gpu-16vcpu-200gb", 16, 200, 1), ""),
            "1gpu-16vcpu-200gb (16 vCPU, 200 GiB RAM, 1 GPU)");
  EXPECT_EQ(PresetChoiceLabel(Preset("4vcpu-16gb", 4, 16, 0), "4vcpu-16gb"),
            "4vcpu-16gb (4 vCPU, 16 GiB RAM) [current]");
  EXPECT_EQ(PresetChoiceLabel(Preset("bare", 0, 0, 0), "other"), "bare (0 vCPU, 0 GiB RAM)");
}

TEST(SubnetChoiceLabelTest, NameAndNetworkWhenPresent) {
  ::quorix::vpc::v1::Subnet subnet;
  subnet.mutable_metadata()->set_id("vpcsubnet-e00a");
  EXPECT_EQ(SubnetChoiceLabel(subnet, ""), "vpcsubnet-e00a");
  subnet.mutable_spec()->set_network_id("vpcnetwork-e00a");
  EXPECT_EQ(SubnetChoiceLabel(subnet, "vpcsubnet-e00a"),
            "vpcsubnet-e00a (network=vpcnetwork-e00a) [current]");
  subnet.mutable_metadata()->set_name("default ");
  EXPECT_EQ(SubnetChoiceLabel(subnet, "vpcsubnet-e00b"),
            "vpcsubnet-e00a (default, network=vpcnetwork-e00a)");
}

TEST(PickerOrderTest, PresetsByVcpuThenMemoryThenGpusThenName) {
  std::vector<compute_pb::Preset> presets = {
      Preset("32vcpu", 32, 128, 0),     Preset("16vcpu-1gpu", 16, 200, 1),
      Preset("16vcpu-b", 16, 64, 0),    Preset("16vcpu-a", 16, 64, 0),
      Preset("16vcpu-2gpu", 16, 64, 2), Preset("none", 0, 0, 0)};
  std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
    return ComparePresetsByResources(a, b) < 0;
  });
  std::vector<std::string> names;
  for (const auto& p : presets) names.push_back(p.name());
  EXPECT_THAT(names,
              ElementsAre("none", "16vcpu-a", "16vcpu-b", "16vcpu-2gpu", "16vcpu-1gpu", "32vcpu"));
}

TEST(PickerOrderTest, NameThenIdTrimmedAndByteWise) {
  struct Case {
    std::string name_a, id_a, name_b, id_b;
    int want;
  };
  for (const Case& c : std::vector<Case>{
           {"a", "2", "b", "1", -1},
           {"b", "1", "a", "2", 1},
           {" same", "id-b", "same ", "id-a", 1},
           {"same", " id-a", "same", "id-a ", 0},
           {"B", "x", "a", "x", -1},  // upper case sorts first, byte by byte
       }) {
    EXPECT_EQ(CompareNameThenId(c.name_a, c.id_a, c.name_b, c.id_b), c.want)
        << c.name_a << "/" << c.id_a << " vs " << c.name_b << "/" << c.id_b;
  }
}

}  // namespace
}  // namespace quorix::cli::ai
