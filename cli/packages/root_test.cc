#include "cli/packages/root.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/testing/step_run.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/walk.h"

namespace quorix::cli::generated {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using V = std::vector<std::string>;

std::unique_ptr<Command> MustBuild(std::span<const VersionGroupSource> sources = {}) {
  Result<std::unique_ptr<Command>> root = BuildGeneratedRoot(sources);
  EXPECT_THAT(root, IsOk());
  return root ? std::move(*root) : std::make_unique<Command>("failed");
}

V Children(Command& c) {
  V names;
  for (const auto& child : c.Commands()) names.emplace_back(child->Name());
  return names;
}

Command* At(Command& root, V path) {
  ResolvedLine r = Resolve(root, path);
  return r.status && r.args.empty() ? root.Owned(r.command) : nullptr;
}

void Walk(Command& c, const std::function<void(Command&)>& fn) {
  fn(c);
  for (const auto& child : c.Commands()) Walk(*child, fn);
}

TEST(GeneratedRootTest, ServiceGroupsAndTheLayerBelowThem) {
  std::unique_ptr<Command> root = MustBuild();
  EXPECT_EQ(root->Name(), "quorix");
  EXPECT_THAT(
      Children(*root),
      ElementsAre("ai", "alerting", "applications", "audit", "billing", "builder", "capacity",
                  "compute", "connect", "de8v", "dns", "edge", "firewall", "gantrix", "iam",
                  "keepcask", "kms", "logging", "maintenance", "monitoring", "msp", "quotas",
                  "registry", "sched", "shell", "storage", "tuckhold", "tunnel", "vpc"));
  EXPECT_THAT(Children(*At(*root, {"applications"})), ElementsAre("v1", "v1alpha1", "v2"));
  EXPECT_THAT(Children(*At(*root, {"dns"})), ElementsAre("infra", "v1", "v1alpha1"));
  EXPECT_THAT(Children(*At(*root, {"dns", "infra"})), ElementsAre("v1"));
  EXPECT_THAT(Children(*At(*root, {"sched"})), ElementsAre("legacy"));
  EXPECT_THAT(Children(*At(*root, {"sched", "legacy"})), ElementsAre("gantrix", "v1alpha1"));
  EXPECT_THAT(Children(*At(*root, {"sched", "legacy", "v1alpha1"})), ElementsAre("resource"));
  EXPECT_NE(At(*root, {"sched", "legacy", "gantrix", "v1alpha1"}), nullptr);

  const V products = {"airflow",  "backbone",  "code",         "comfyui",  "flowise",
                      "grafana",  "ik8s",      "inference",    "keycloak", "labelstudio",
                      "mariadb",  "milvus",    "mlflow",       "mysql",    "notebook",
                      "ollama",   "openwebui", "postgresql",   "qdrant",   "sglang",
                      "skypilot", "slurm",     "sparkconnect", "v1alpha1", "vllm"};
  Command& msp = *At(*root, {"msp"});
  EXPECT_THAT(Children(msp), ElementsAreArray(products));
  for (const std::string& p : products) {
    SCOPED_TRACE(p);
    if (p == "ik8s") {
      EXPECT_THAT(Children(*At(msp, {"ik8s"})), ElementsAre("postgresql"));
      EXPECT_THAT(Children(*At(msp, {"ik8s", "postgresql"})), ElementsAre("v1alpha1"));
    } else if (p == "v1alpha1") {
      // The shared packages: no service of their own, so only the group of the deeper one.
      EXPECT_THAT(Children(*At(msp, {"v1alpha1"})), ElementsAre("resource"));
    } else {
      EXPECT_THAT(Children(*At(msp, {p})), ElementsAre("v1alpha1"));
    }
  }
}

TEST(GeneratedRootTest, EveryGroupHasTheSameSettings) {
  std::unique_ptr<Command> root = MustBuild();
  std::vector<std::string> shown;
  root->SetHelpFunc([&](Command& c, Args, std::ostream&) { shown.push_back(c.CommandPath()); });
  size_t groups = 0;
  Walk(*root, [&](Command& g) {
    SCOPED_TRACE(g.CommandPath());
    ++groups;
    EXPECT_EQ(g.Use(), g.Name());
    EXPECT_THAT(g.Short(), IsEmpty());
    EXPECT_THAT(g.Long(), IsEmpty());
    EXPECT_THAT(g.Aliases(), IsEmpty());
    EXPECT_FALSE(g.Hidden());
    ASSERT_EQ(g.Annotations().size(), 1u);
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_FALSE(g.PreRun() || g.PostRun() || g.PersistentPreRun() || g.PersistentPostRun());
    EXPECT_FALSE(g.FlagsBuilt());
    const V none, one = {"x"};
    EXPECT_THAT(g.ValidateArgs(none), IsOk());
    EXPECT_THAT(g.ValidateArgs(one),
                IsErrorWithMessage("unknown command \"x\" for \"" + g.CommandPath() + "\""));
    ASSERT_TRUE(g.Runnable());
    testing_tree::StepRun step(g, g.TreeContext());
    EXPECT_THAT(g.Run()(step.run, none), IsOk());
  });
  // Every group showed its own help through the help function of the tree.
  EXPECT_EQ(shown.size(), groups);
  EXPECT_THAT(shown, Contains("quorix compute"));
  // The root, the service groups, the groups below them that no package fills, the msp
  // product groups (msp v1alpha1 is a position), ik8s postgresql, msp v1alpha1 resource and
  // dns infra, and an empty group at every position.
  EXPECT_EQ(groups, 1 + 29 + 14 + 24 + 3 + VersionGroupPaths().size());
}

TEST(GeneratedRootTest, PositionsOfTheVersionGroups) {
  const auto paths = VersionGroupPaths();
  EXPECT_EQ(paths.size(), 54u);
  for (std::string_view p :
       {"ai v1", "compute v1", "compute v2", "dns infra v1", "iam v2", "msp mlflow v1alpha1",
        "msp ik8s postgresql v1alpha1", "msp v1alpha1", "vpc v1alpha1"}) {
    EXPECT_THAT(paths, Contains(p));
  }
  // The groups of this layer are no positions.
  for (std::string_view p : {"alerting v1alpha1", "sched legacy", "msp mlflow", "compute"}) {
    EXPECT_THAT(paths, ::testing::Not(Contains(p)));
  }
}

TEST(GeneratedRootTest, PackagesFillTheirPositions) {
  int built = 0;
  const VersionGroupSource sources[] = {
      {"compute v1",
       [&](const auto&) {
         ++built;
         auto v1 = std::make_unique<Command>("v1");
         v1->AddCommand(std::make_unique<Command>("disk"));
         return v1;
       }},
      {"msp ik8s postgresql v1alpha1",
       [&](const auto&) {
         ++built;
         auto v = std::make_unique<Command>("v1alpha1");
         v->AddCommand(std::make_unique<Command>("cluster"));
         return v;
       }},
  };
  std::unique_ptr<Command> root = MustBuild(sources);
  EXPECT_EQ(built, 2);
  EXPECT_NE(At(*root, {"compute", "v1", "disk"}), nullptr);
  EXPECT_NE(At(*root, {"msp", "ik8s", "postgresql", "v1alpha1", "cluster"}), nullptr);
  // The package's own group: none of the layer's settings are forced on it.
  EXPECT_FALSE(At(*root, {"compute", "v1"})->Annotation(kQuorixBehavior));
}

TEST(GeneratedRootTest, SourcesThatDoNotFit) {
  const auto group = [](const char* name) {
    return [name](const auto&) { return std::make_unique<Command>(Text(std::string_view(name))); };
  };
  const auto to = [](const char* path) {
    return BuiltCommandsTo{path, [](const engine::BuiltCommand&) {}};
  };
  const struct {
    std::vector<VersionGroupSource> sources;
    std::string message;
    std::vector<BuiltCommandsTo> receivers = {};
  } cases[] = {
      {{{"compute v3", group("v3")}}, "no version group position \"compute v3\""},
      {{{"msp mlflow", group("mlflow")}}, "no version group position \"msp mlflow\""},
      {{{"iam v1", group("v1")}, {"iam v1", group("v1")}},
       "version group \"iam v1\" registered twice"},
      {{{"iam v2", group("v1")}}, "version group \"iam v2\" built as \"v1\""},
      {{{"iam v2", [](const auto&) { return std::unique_ptr<Command>(); }}},
       "version group \"iam v2\" built no command"},
      {{}, "no version group position \"compute v3\"", {to("compute v3")}},
      {{}, "no version group position \"ai\"", {to("ai")}},
      {{{"iam v1", group("v1")}},
       "version group \"iam v1\" handed over twice",
       {to("iam v1"), to("iam v1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT(BuildGeneratedRoot(c.sources, c.receivers), IsErrorWithMessage(c.message));
  }
}

// A builder is given the receiver of its own position, and only that one; a position
// with a receiver and no package hands over nothing.
TEST(GeneratedRootTest, EachPositionHandsItsCommandsToItsOwnReceiver) {
  const auto handing_over = [](const char* version) {
    return [version](const engine::BuiltCommandReceiver& receive) {
      auto group = std::make_unique<Command>(Text(std::string_view(version)));
      if (receive) {
        receive(
            engine::BuiltCommand{.kind = engine::BuiltKind::kVersionGroup, .command = group.get()});
      }
      return group;
    };
  };
  const VersionGroupSource sources[] = {
      {"compute v1", handing_over("v1")},
      {"iam v1", handing_over("v1")},
      {"iam v2", handing_over("v2")},
  };
  std::vector<Command*> compute;
  std::vector<Command*> iam_v2;
  std::vector<Command*> dns;
  const auto into = [](std::vector<Command*>& log) {
    return [&log](const engine::BuiltCommand& built) { log.push_back(built.command); };
  };
  const BuiltCommandsTo receivers[] = {
      {"iam v2", into(iam_v2)}, {"dns v1", into(dns)}, {"compute v1", into(compute)}};
  Result<std::unique_ptr<Command>> root = BuildGeneratedRoot(sources, receivers);
  ASSERT_THAT(root, IsOk());
  EXPECT_THAT(compute, ElementsAre(At(**root, {"compute", "v1"})));
  EXPECT_THAT(iam_v2, ElementsAre(At(**root, {"iam", "v2"})));
  EXPECT_THAT(dns, IsEmpty());
}

TEST(GeneratedRootTest, TakeBuildsFromTheRegisteredGroupsOnce) {
  // A position no package of the program fills: the test binary links the packages too.
  RegisterVersionGroup("compute v2", [](const auto&) {
    auto v2 = std::make_unique<Command>("v2");
    v2->AddCommand(std::make_unique<Command>("event"));
    return v2;
  });
  Result<std::unique_ptr<Command>> first = TakeGeneratedRoot();
  ASSERT_THAT(first, IsOk());
  EXPECT_NE(At(**first, {"compute", "v2", "event"}), nullptr);
  // The registrations were taken with the root.
  Result<std::unique_ptr<Command>> second = TakeGeneratedRoot();
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(At(**second, {"compute", "v2", "event"}), nullptr);
}

}  // namespace
}  // namespace quorix::cli::generated
