// The AI tree additions on a tree shaped as the generated one: what joins which group, in
// which order, which generated commands go, and what the logs commands are given.
#include "cli/commands/ai/ai_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ai > v1 > job, endpoint, duzezo, each with a generated `get` and `delete`.
struct GeneratedTree {
  GeneratedTree() {
    Command& ai = root.AddCommand(std::make_unique<Command>("ai"));
    commands.v1 = &ai.AddCommand(std::make_unique<Command>("v1"));
    auto group = [&](const char* name, Command*& get) -> Command* {
      Command& g = commands.v1->AddCommand(std::make_unique<Command>(std::string(name)));
      auto generated = std::make_unique<Command>("get <id>");
      generated->SetShort("generated get");
      get = &g.AddCommand(std::move(generated));
      g.AddCommand(std::make_unique<Command>("delete <id>"));
      return &g;
    };
    commands.job = group("job", commands.generated_job_get);
    commands.endpoint = group("endpoint", commands.generated_endpoint_get);
    commands.duzezo = group("duzezo", commands.generated_duzezo_get);
  }

  Command root{"quorix"};
  generated::ai::v1::Commands commands;
};

// The children of `group` in the order added, as "name: short".
std::vector<std::string> Children(Command& group) {
  std::vector<std::string> names;
  for (const auto& c : group.Commands()) {
    if (c->HasSubCommands()) continue;  // the service groups under v1
    names.push_back(std::string(c->Name()) + ": " + std::string(c->Short()));
  }
  return names;
}

class AddCustomCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCommandSorting(false); }
  void TearDown() override { SetCommandSorting(true); }

  // Makers that record each call and give a command named for it.
  TreeAdditions Recording() {
    TreeAdditions a;
    auto made = [this](std::string use, std::string what) {
      calls.push_back(what);
      auto cmd = std::make_unique<Command>(std::move(use));
      cmd->SetShort(what);
      return cmd;
    };
    a.interactive_create = [=] { return made("create", "wizard"); };
    a.static_create = [=](bool endpoint) {
      return made("create", endpoint ? "static endpoint" : "static job");
    };
    a.logs = [=](std::string bucket, std::string label, msp::ParentGetterMap getters) {
      std::string what = "logs " + bucket + " " + label;
      for (const auto& [type, getter] : getters) what += " " + type + (getter ? "" : "(none)");
      return made("logs <id>", what);
    };
    a.ssh = [=](std::string_view kind) { return made("ssh <id>", "ssh " + std::string(kind)); };
    a.duzezo = [this](Command& duzezo) {
      calls.push_back("duzezo " + std::string(duzezo.Name()));
      duzezo.AddCommand(std::make_unique<Command>("list"));
    };
    a.job_run = [=] { return made("run", "run"); };
    return a;
  }

  std::vector<std::string> calls;
};

TEST_F(AddCustomCommandsTest, EveryCommandJoinsItsGroupInOrderAndTheGeneratedGetsGo) {
  GeneratedTree tree;
  AddCustomCommands(tree.commands, Recording());

  EXPECT_THAT(calls, ElementsAre("wizard", "logs default vmapp_id aiendpoint aijob duzezo",
                                 "static job", "logs default vmapp_id aijob", "ssh job",
                                 "static endpoint", "logs default vmapp_id aiendpoint",
                                 "ssh endpoint", "duzezo duzezo", "run"));
  EXPECT_THAT(Children(*tree.commands.v1),
              ElementsAre("get: Returns the specified job, endpoint, or Duzezo.",
                          "list: Lists endpoints, jobs, and Duzezos.", "create: wizard",
                          "logs: Gets logs for the specified job, endpoint, or Duzezo."));
  EXPECT_THAT(Children(*tree.commands.job),
              ElementsAre("delete: ", "list: Lists jobs.", "get: Returns the specified job.",
                          "create: static job", "logs: logs default vmapp_id aijob", "ssh: ssh job",
                          "run: run"));
  EXPECT_THAT(Children(*tree.commands.endpoint),
              ElementsAre("delete: ", "list: Lists endpoints.",
                          "get: Returns the specified endpoint.", "create: static endpoint",
                          "logs: logs default vmapp_id aiendpoint", "ssh: ssh endpoint"));
  EXPECT_THAT(Children(*tree.commands.duzezo),
              ElementsAre("delete: ", "get: Returns the specified Duzezo.", "list: "));
}

TEST_F(AddCustomCommandsTest, TheReadableGetsHaveTheirOwnFlagsInsteadOfTheGenerated) {
  GeneratedTree tree;
  AddCustomCommands(tree.commands, {});
  for (Command* group : {tree.commands.job, tree.commands.endpoint, tree.commands.duzezo}) {
    SCOPED_TRACE(group->Name());
    int gets = 0;
    for (const auto& c : group->Commands()) {
      if (c->Name() != "get") continue;
      ++gets;
      EXPECT_EQ(c->Use(), "get [id]");
      ASSERT_NE(c->Flags().Lookup("id"), nullptr);
      EXPECT_EQ(c->Flags().Lookup("view"), nullptr);
    }
    EXPECT_EQ(gets, 1);
  }
}

TEST_F(AddCustomCommandsTest, TheProgramsMakersAddTheCommandsBuiltSoFar) {
  GeneratedTree tree;
  AddCustomCommands(tree.commands, ProgramAdditions());
  EXPECT_THAT(Children(*tree.commands.v1),
              ElementsAre("get: Returns the specified job, endpoint, or Duzezo.",
                          "list: Lists endpoints, jobs, and Duzezos.",
                          "create: Interactively creates a Vereziredu ZI job, endpoint, or Duzezo.",
                          "logs: Gets logs for the specified job, endpoint, or Duzezo."));
  EXPECT_THAT(
      Children(*tree.commands.job),
      ElementsAre("delete: ", "list: Lists jobs.", "get: Returns the specified job.",
                  "create: Creates a job.", "logs: Get logs for the specified application",
                  "ssh: Run shell in the specified job.",
                  "run: Run a local Python script on a Quorix VM as a one-off Job (BETA)."));
  EXPECT_THAT(
      Children(*tree.commands.endpoint),
      ElementsAre("delete: ", "list: Lists endpoints.", "get: Returns the specified endpoint.",
                  "create: Creates an endpoint.", "logs: Get logs for the specified application",
                  "ssh: Run shell in the specified endpoint."));
  // The template group is left out of Children, as a group.
  EXPECT_THAT(
      Children(*tree.commands.duzezo),
      ElementsAre("delete: ", "get: Returns the specified Duzezo.", "create: Creates a Duzezo.",
                  "list: Lists Duzezos.", "logs: Get logs for the specified application",
                  "ssh: Run shell in the specified duzezo."));
  std::vector<std::string> groups;
  for (const auto& c : tree.commands.duzezo->Commands()) {
    if (c->HasSubCommands())
      groups.push_back(std::string(c->Name()) + ": " + std::string(c->Short()));
  }
  EXPECT_THAT(groups, ElementsAre("template: Manages Duzezo templates."));
}

TEST_F(AddCustomCommandsTest, MissingGroupsAreLeftOut) {
  generated::ai::v1::Commands none;
  AddCustomCommands(none, Recording());
  EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::ai
