// Which methods a package leaves to hand-written code (the profile's `method_commands`,
// over the AI job service), and how the receiver of a build is handed the commands the
// engine builds (over the registry v1 services: a resource group and one whose commands hang in
// the version group itself).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/method_command.h"
#include "cli/engine/testing/test_group.h"
#include "cli/engine/version_group.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/registry/v1/artifact_service.pb.h"
#include "quorix/registry/v1/registry_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"
#include "vosdk/services/quorix/registry/v1/services.h"

namespace quorix::cli::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr PackageProfile kEvery{};
constexpr PackageProfile kHandWrittenCreateAndList{.method_commands =
                                                       MethodCommands::kWithoutCreateAndList};

constexpr ServiceRecipe kJobs = {.service = "quorix.ai.v1.JobService",
                                 .anchor = &quorix::ai::v1::GetJobRequest::descriptor};

const vosdk::services::client::Method& JobRow(std::string_view name) {
  for (const auto& m : vosdk::services::ai::v1::Methods()) {
    if (m.service == kJobs.service && m.name == name) return m;
  }
  ADD_FAILURE() << "no row " << name;
  return vosdk::services::ai::v1::Methods().front();
}

TEST(MethodCommandsTest, CreateAndListCanBeLeftToHandWrittenCommands) {
  const struct {
    const char* method;
    std::optional<Flavour> every;
    std::optional<Flavour> without;
  } cases[] = {
      {"Get", Flavour::kRead, Flavour::kRead},
      {"GetByName", Flavour::kRead, Flavour::kRead},
      {"List", Flavour::kList, std::nullopt},
      {"Create", Flavour::kCreate, std::nullopt},
      {"Delete", Flavour::kDelete, Flavour::kDelete},
      {"Cancel", Flavour::kOperation, Flavour::kOperation},
      {"Restart", Flavour::kOperation, Flavour::kOperation},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlavourOf(kEvery, JobRow(c.method)), c.every) << c.method;
    EXPECT_EQ(FlavourOf(kHandWrittenCreateAndList, JobRow(c.method)), c.without) << c.method;
  }
  testing::TestGroup every(kEvery, kJobs, &vosdk::services::ai::v1::Methods);
  EXPECT_THAT(every.Names(), UnorderedElementsAre("get", "get-by-name", "list", "create", "delete",
                                                  "cancel", "restart", "operation"));
  testing::TestGroup without(kHandWrittenCreateAndList, kJobs, &vosdk::services::ai::v1::Methods);
  EXPECT_THAT(without.Names(), UnorderedElementsAre("get", "get-by-name", "delete", "cancel",
                                                    "restart", "operation"));
}

constexpr ServiceRecipe kRegistryServices[] = {
    {.service = "quorix.registry.v1.ArtifactService",
     .anchor = &quorix::registry::v1::GetArtifactRequest::descriptor,
     .group = "image"},
    {.service = "quorix.registry.v1.RegistryService",
     .anchor = &quorix::registry::v1::GetRegistryRequest::descriptor,
     .in_version_group = true},
};

// What the receiver was given, in order.
struct Received {
  BuiltKind kind;
  Command* command;
  const ServiceRecipe* service;
  std::string method;  // empty but for method commands
};

// A receiver that appends to `log`.
BuiltCommandReceiver RecordTo(std::vector<Received>& log) {
  return [&log](const BuiltCommand& built) {
    log.push_back(Received{built.kind, built.command, built.service,
                           built.method != nullptr ? std::string(built.method->name) : ""});
  };
}

constexpr PackageRecipe kRegistry{.version = "v1",
                                  .profile = &kEvery,
                                  .services = kRegistryServices,
                                  .methods = &vosdk::services::registry::v1::Methods};

Command* Child(Command& group, std::string_view name) {
  for (const auto& c : group.Commands()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

TEST(BuiltCommandTest, TheReceiverIsHandedEveryCommandOfTheTreeAsItIsBuilt) {
  std::vector<Received> log;
  std::unique_ptr<Command> v1 = BuildVersionGroup(kRegistry, RecordTo(log));
  ASSERT_FALSE(log.empty());
  // The version group comes last, complete.
  EXPECT_EQ(log.back().kind, BuiltKind::kVersionGroup);
  EXPECT_EQ(log.back().command, v1.get());
  EXPECT_EQ(log.back().service, nullptr);

  std::vector<std::string> artifact_methods;
  std::vector<std::string> registry_methods;
  std::vector<Command*> groups;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const Received& r = log[i];
    if (r.kind == BuiltKind::kResourceGroup) {
      groups.push_back(r.command);
      EXPECT_EQ(r.service, &kRegistryServices[0]);
      EXPECT_TRUE(r.method.empty());
      // A group is handed over after its method commands, all of them below it by now.
      for (size_t j = 0; j < i; ++j) EXPECT_EQ(log[j].command->Parent(), r.command);
      continue;
    }
    ASSERT_EQ(r.kind, BuiltKind::kMethodCommand);
    (r.service == &kRegistryServices[0] ? artifact_methods : registry_methods).push_back(r.method);
  }
  // The group of a service in the version group is dissolved: only its commands are handed
  // over, and they now hang in the version group.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], Child(*v1, "image"));
  EXPECT_THAT(artifact_methods, ElementsAre("Get", "List", "Delete"));
  EXPECT_THAT(registry_methods,
              ElementsAre("Get", "GetByName", "List", "Create", "Update", "Delete"));
  for (const Received& r : log) {
    if (r.kind != BuiltKind::kMethodCommand || r.service != &kRegistryServices[1]) continue;
    EXPECT_EQ(r.command->Parent(), v1.get()) << r.method;
  }
  Command* image = Child(*v1, "image");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(log[0].command, Child(*image, "get"));
}

TEST(BuiltCommandTest, EachBuildHandsItsOwnCommandsToItsOwnReceiver) {
  std::vector<Received> first;
  std::unique_ptr<Command> v1 = BuildVersionGroup(kRegistry, RecordTo(first));
  // A build without a receiver hands nothing over, to no earlier receiver either.
  std::unique_ptr<Command> silent = BuildVersionGroup(kRegistry);
  EXPECT_NE(Child(*silent, "image"), nullptr);
  EXPECT_NE(Child(*silent, "get-by-name"), nullptr);
  std::vector<Received> second;
  std::unique_ptr<Command> again = BuildVersionGroup(kRegistry, RecordTo(second));
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.back().command, v1.get());
  EXPECT_EQ(second.back().command, again.get());
  // A resource group built alone hands over its method commands and itself.
  std::vector<Received> group_log;
  std::unique_ptr<Command> image =
      BuildResourceGroup(kRegistry, kRegistryServices[0], RecordTo(group_log));
  ASSERT_FALSE(group_log.empty());
  EXPECT_EQ(group_log.back().kind, BuiltKind::kResourceGroup);
  EXPECT_EQ(group_log.back().command, image.get());
  EXPECT_EQ(group_log.size(), 4u) << "get, list, delete and the group";
}

}  // namespace
}  // namespace quorix::cli::engine
