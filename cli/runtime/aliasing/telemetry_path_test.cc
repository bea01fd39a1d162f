#include "cli/runtime/aliasing/telemetry_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {
namespace {

using ::testing::ElementsAre;
using testing_tree::Leaf;
using V = std::vector<std::string>;

// root (flags --format value, --debug bool, -p value) with compute (runnable group,
// aliases "c" and "two words") → instance (aliases "vm") → get, list; vm2 → alias of
// compute instance; docs (not runnable) → gen; broken → an alias that leads nowhere.
struct PathTree {
  PathTree() : root(std::make_unique<Command>("root")) {
    root->PersistentFlags().StringVar(&format, "format", "yaml", "Format.");
    root->PersistentFlags().BoolVar(&debug, "debug", false, "Debug.");
    root->PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "Profile.");
    Command& compute = root->AddCommand(Leaf("compute"));
    compute.SetAliases({"c", "two words"});
    Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
    instance.SetAliases({"vm"});
    instance.AddCommand(Leaf("get [id]"));
    instance.AddCommand(Leaf("list"));
    compute.AddCommand(NewAlias(instance, "vm2"));
    Command& docs = root->AddCommand(std::make_unique<Command>("docs"));
    docs.AddCommand(Leaf("gen"));
    auto broken = std::make_unique<Command>("broken");
    broken->SetAnnotation(kAliasOf, "compute nope");
    root->AddCommand(std::move(broken));
  }
  std::unique_ptr<Command> root;
  std::string format, profile;
  bool debug = false;
};

TEST(TelemetryCommandPathTest, TypedNamesOfTheCommandWords) {
  const struct {
    V args;
    std::string want;
  } cases[] = {
      {{"compute", "instance", "get", "id-1"}, "compute.instance.get"},
      // Names as typed: local aliases and alias commands stay what the user wrote.
      {{"c", "vm", "list"}, "c.vm.list"},
      {{"compute", "vm2", "get"}, "compute.vm2.get"},
      // Flag values are no command words; boolean flags take none.
      {{"--format", "json", "compute", "instance", "get"}, "compute.instance.get"},
      {{"--debug", "compute", "instance", "get"}, "compute.instance.get"},
      {{"-p", "dev", "compute", "--format=json", "instance", "get"}, "compute.instance.get"},
      {{"compute"}, "compute"},
      // Group that cannot run, unknown words, a lone "--", no words.
      {{"docs"}, ""},
      {{"docs", "gen"}, "docs.gen"},
      {{"nope"}, ""},
      {{"--", "compute"}, ""},
      {{}, ""},
      // The stop at "--" keeps what was found before it.
      {{"compute", "--", "instance"}, "compute"},
      // A positional after the command is not a name.
      {{"compute", "instance", "get", "list"}, "compute.instance.get"},
      {{"broken"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    PathTree t;
    EXPECT_EQ(TelemetryCommandPathFromArgs(t.root.get(), c.args), c.want);
  }
  EXPECT_EQ(TelemetryCommandPathFromArgs(nullptr, V{"compute"}), "");
}

TEST(TelemetryCommandPathTest, WordsAloneBuildNoFlags) {
  PathTree t;
  Command* get = t.root->Owned(Resolve(*t.root, V{"compute", "instance", "get"}).command);
  ASSERT_NE(get, nullptr);
  get->AddFlagsBuilder([](Command&) {});
  EXPECT_EQ(TelemetryCommandPathFromArgs(t.root.get(), V{"compute", "instance", "get", "x"}),
            "compute.instance.get");
  EXPECT_FALSE(get->FlagsBuilt());
}

TEST(TelemetryCommandPathsTest, EveryNameCombination) {
  PathTree t;
  EXPECT_THAT(TelemetryCommandPaths(t.root.get()),
              ElementsAre("c", "c.instance.get", "c.instance.list", "c.vm.get", "c.vm.list",
                          // vm2 stands for the instance group, which cannot run.
                          "c.vm2.get", "c.vm2.list", "compute", "compute.instance.get",
                          "compute.instance.list", "compute.vm.get", "compute.vm.list",
                          "compute.vm2.get", "compute.vm2.list", "docs.gen"));
}

}  // namespace
}  // namespace quorix::cli::aliasing
