#include "cli/commands/ai/display/state.h"

#include <gtest/gtest.h>

#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/enum_name.h"
#include "cli/commands/ai/display/testing/color_styling.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/instance.pb.h"

namespace quorix::cli::ai::state_test {
namespace {

using testing::ColorStyling;

constexpr std::string_view kRed = "31";
constexpr std::string_view kGreen = "32";
constexpr std::string_view kYellow = "33";
constexpr std::string_view kGrey = "90";
constexpr std::string_view kPlain = "";

TEST(FormatStateTest, ColourByClass) {
  struct Case {
    std::string_view name;
    std::string_view color;
  } cases[] = {
      {"FAILED", kRed},
      {"ERROR", kRed},
      {"CANCELLED", kRed},
      {"RUNNING", kGreen},
      {"STARTING", kYellow},
      {"IMAGE_PULLING", kYellow},
      {"PROVISIONING", kYellow},
      {"DELETING", kYellow},
      {"CANCELLING", kYellow},
      {"STOPPED", kGrey},
      {"COMPLETED", kGrey},
      {"STOPPING", kPlain},
      {"CREATING", kPlain},
      {"UPDATING", kPlain},
      {"STATE_UNSPECIFIED", kPlain},
      {"UNSPECIFIED", kPlain},
      {"12", kPlain},  // a number the schema does not name
      // The test is on the upper-case name; the name itself is returned as it came.
      {"running", kGreen},
      // The first class that matches decides.
      {"RUNNING_WITH_ERROR", kRed},
      {"STARTING_RUNNING", kGreen},
  };
  for (const Case& c : cases) {
    const std::string want =
        c.color.empty() ? std::string(c.name)
                        : "\x1b[" + std::string(c.color) + "m" + std::string(c.name) + "\x1b[0m";
    EXPECT_EQ(FormatState(c.name, true), want) << c.name;
  }
}

TEST(FormatStateTest, PlainWhileColoursAreOff) {
  for (bool on : {false, true}) {
    const bool color = ColorsOn(ColorStyling(on, on ? "1" : nullptr));
    for (std::string_view name : {"FAILED", "RUNNING", "IMAGE_PULLING", "STOPPED"}) {
      EXPECT_EQ(FormatState(name, color), name) << on;
    }
  }
}

TEST(EnumValueNameTest, NamesAndNumbers) {
  using ::quorix::ai::v1::EndpointStatus;
  using ::quorix::ai::v1::JobStatus;
  using ::quorix::compute::v1::DiskSpec;
  using ::quorix::compute::v1::InstanceStatus;
  EXPECT_EQ(EnumValueName(JobStatus::IMAGE_PULLING), "IMAGE_PULLING");
  EXPECT_EQ(EnumValueName(JobStatus::STATE_UNSPECIFIED), "STATE_UNSPECIFIED");
  EXPECT_EQ(EnumValueName(EndpointStatus::ERROR), "ERROR");
  EXPECT_EQ(EnumValueName(DiskSpec::NETWORK_SSD_IO_M3), "NETWORK_SSD_IO_M3");
  EXPECT_EQ(EnumValueName(InstanceStatus::DELETING), "DELETING");
  // Values a newer server may send: the endpoint states skip 7.
  EXPECT_EQ(EnumValueName(static_cast<EndpointStatus::State>(7)), "7");
  EXPECT_EQ(EnumValueName(static_cast<JobStatus::State>(42)), "42");
  EXPECT_EQ(EnumValueName(static_cast<JobStatus::State>(-3)), "-3");
}

}  // namespace
}  // namespace quorix::cli::ai::state_test
