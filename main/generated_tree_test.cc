// The generated root through the tree passes, as the entry assembles it: the service
// groups moved under the program's root, hand-written commands added, the passes run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"
#include "cli/packages/root.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/errors/errors.h"
#include "main/tree_passes.h"

namespace quorix::startup {
namespace {

using cli::Args;
using cli::Command;
using cli::CommandRun;
using cli::generated::VersionGroupSource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = std::vector<std::string>;

std::unique_ptr<Command> Leaf(std::string_view use, V* log) {
  auto leaf = std::make_unique<Command>(cli::Text(use));
  leaf->SetRun([log](CommandRun& c, Args) -> Status {
    log->push_back(cli::TypedPath(c));
    return Ok();
  });
  return leaf;
}

// A resource group as the command packages make them: it goes when it ends up empty.
std::unique_ptr<Command> Resource(std::string_view name,
                                  std::vector<std::unique_ptr<Command>> cmds) {
  auto group = cli::generated::NewGroup(name);
  group->SetAnnotation(cli::kQuorixServiceCommand, "true");
  for (auto& c : cmds) group->AddCommand(std::move(c));
  return group;
}

std::vector<std::unique_ptr<Command>> List(std::unique_ptr<Command> a,
                                           std::unique_ptr<Command> b = nullptr) {
  std::vector<std::unique_ptr<Command>> out;
  out.push_back(std::move(a));
  if (b) out.push_back(std::move(b));
  return out;
}

struct Program {
  explicit Program(std::span<const VersionGroupSource> sources)
      : tree(std::make_unique<Command>("quorix")) {
    root().SetSilenceErrors(true);
    root().SetSilenceUsage(true);
    Result<std::unique_ptr<Command>> generated = cli::generated::BuildGeneratedRoot(sources);
    EXPECT_THAT(generated, IsOk());
    if (generated) root().AddCommands((*generated)->TakeCommands());
  }
  Command& root() { return *tree.root; }
  Status Assemble() {
    TreePassOptions options;
    options.install_help = [this](Command& c) {
      c.SetHelpFunc([this](Command& shown, Args, std::ostream&) {
        log.push_back("help " + cli::TypedPath(shown));
      });
    };
    return RunTreePasses(root(), options);
  }
  V Children(V path) {
    cli::ResolvedLine r = Resolve(root(), path);
    V names;
    if (!r.status || !r.args.empty()) return {"<none>"};
    for (const auto& c : r.command->Commands()) names.emplace_back(c->Name());
    return names;
  }
  // Whether `path` names a command (no word left over).
  bool Exists(V path) {
    cli::ResolvedLine r = Resolve(root(), path);
    return r.status && r.args.empty();
  }
  cli::ExecuteResult Run(V args) {
    log.clear();
    return tree.Run(std::move(args));
  }

  cli::testing_tree::Captured tree;
  V log;
};

TEST(GeneratedTreeTest, WithoutCommandPackagesEveryGroupGoes) {
  Program p({});
  ASSERT_THAT(p.Assemble(), IsOk());
  EXPECT_THAT(p.Children({}), IsEmpty());
}

TEST(GeneratedTreeTest, HandWrittenCommandsKeepTheirGroups) {
  V runs;
  Program p({});
  // As the log query commands land under logging v1 and get-access-token under iam.
  Command& logging_v1 = *p.root().Owned(Resolve(p.root(), V{"logging", "v1"}).command);
  logging_v1.AddCommand(Leaf("query", &runs));
  p.root().Owned(Resolve(p.root(), V{"iam"}).command)->AddCommand(Leaf("get-access-token", &runs));
  ASSERT_THAT(p.Assemble(), IsOk());
  EXPECT_THAT(p.Children({}), ElementsAre("iam", "logging"));
  EXPECT_THAT(p.Children({"logging"}), ElementsAre("query", "v1"));
  EXPECT_THAT(p.Children({"iam"}), ElementsAre("get-access-token"));
  ASSERT_THAT(p.Run({"logging", "v1", "query"}).status, IsOk());
  EXPECT_THAT(runs, ElementsAre("quorix logging v1 query"));
}

TEST(GeneratedTreeTest, GroupsWithCommandsSurvive) {
  V runs;
  const VersionGroupSource sources[] = {
      {"compute v1",
       [&](const auto&) {
         auto v1 = cli::generated::NewGroup("v1");
         v1->AddCommand(Resource("disk", List(Leaf("get", &runs), Leaf("list", &runs))));
         v1->AddCommand(Resource("image", {}));  // a resource without methods
         return v1;
       }},
      {"compute v2", [](const auto&) { return cli::generated::NewGroup("v2"); }},
      {"dns v1",
       [&](const auto&) {
         auto v1 = cli::generated::NewGroup("v1");
         v1->AddCommand(Resource("zone", List(Leaf("get", &runs))));
         return v1;
       }},
      {"iam v1",
       [&](const auto&) {
         auto v1 = cli::generated::NewGroup("v1");
         auto get = Leaf("get", &runs);
         get->SetAnnotation(cli::kNonlocalAliasesUnprocessed, ".. whoami");
         v1->AddCommand(Resource("profile", List(std::move(get))));
         return v1;
       }},
      {"msp mlflow v1alpha1",
       [&](const auto&) {
         auto v = cli::generated::NewGroup("v1alpha1");
         v->AddCommand(Resource("cluster", List(Leaf("get", &runs))));
         return v;
       }},
      {"msp postgresql v1alpha1",
       [&](const auto&) {
         auto v = cli::generated::NewGroup("v1alpha1");
         v->AddCommand(Resource("cluster", List(Leaf("get", &runs))));
         return v;
       }},
      {"applications v1alpha1",
       [&](const auto&) {
         auto v = cli::generated::NewGroup("v1alpha1");
         v->AddCommand(Resource("app", List(Leaf("get", &runs))));
         return v;
       }},
  };
  Program p(sources);
  ASSERT_THAT(p.Assemble(), IsOk());

  EXPECT_THAT(p.Children({}), ElementsAre("applications", "compute", "dns", "iam", "msp"));
  // v1 is lifted and stays with the aliases of what it held; v2 goes.
  EXPECT_THAT(p.Children({"compute"}), ElementsAre("disk", "v1"));
  EXPECT_THAT(p.Children({"compute", "v1"}), ElementsAre("disk"));
  EXPECT_THAT(p.Children({"dns"}), ElementsAre("v1", "zone"));
  EXPECT_THAT(p.Children({"iam"}), ElementsAre("profile", "v1", "whoami"));
  EXPECT_THAT(p.Children({"msp"}), ElementsAre("mlflow", "postgresql"));
  EXPECT_THAT(p.Children({"applications"}), ElementsAre("v1alpha1"));
  for (const V& gone :
       {V{"compute", "v2"}, V{"dns", "infra"}, V{"dns", "v1alpha1"}, V{"kms"},
        V{"applications", "v1"}, V{"applications", "v2"}, V{"msp", "airflow"}, V{"msp", "ik8s"},
        V{"msp", "v1alpha1"}, V{"sched"}, V{"compute", "image"}, V{"compute", "v1", "image"}}) {
    EXPECT_FALSE(p.Exists(gone)) << ::testing::PrintToString(gone);
  }

  // Each line on a program of its own, as a process runs one: its status and the help shown.
  const auto run = [&](V args) {
    Program q(sources);
    EXPECT_THAT(q.Assemble(), IsOk());
    cli::ExecuteResult r = q.Run(std::move(args));
    return std::pair(std::move(r.status), q.log);
  };
  // A group with no further words shows its help and succeeds.
  auto [status, log] = run({"compute"});
  ASSERT_THAT(status, IsOk());
  EXPECT_THAT(log, ElementsAre("help quorix compute"));
  std::tie(status, log) = run({"compute", "v1", "disk"});
  ASSERT_THAT(status, IsOk());
  EXPECT_THAT(log, ElementsAre("help quorix compute v1 disk"));
  // A word that is no child is bad input.
  status = run({"compute", "v2"}).first;
  EXPECT_THAT(status, IsErrorWithMessage("unknown command \"v2\" for \"quorix compute\""));
  EXPECT_THAT(status, IsErrorKind<cli::errors::BadInputError>());

  ASSERT_THAT(run({"iam", "whoami"}).first, IsOk());
  ASSERT_THAT(run({"msp", "mlflow", "v1alpha1", "cluster", "get"}).first, IsOk());
  ASSERT_THAT(run({"compute", "v1", "disk", "get"}).first, IsOk());
  EXPECT_THAT(runs, ElementsAre("quorix iam whoami", "quorix msp mlflow v1alpha1 cluster get",
                                "quorix compute v1 disk get"));
}

}  // namespace
}  // namespace quorix::startup
