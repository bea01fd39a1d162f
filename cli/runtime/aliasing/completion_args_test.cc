#include "cli/runtime/aliasing/completion_args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/test_tree.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using testing_tree::Leaf;
using V = std::vector<std::string>;

// root compute {instance {get, list}, vm → compute instance}, root v → compute vm (an alias
// of an alias made before the chain was resolved), root broken → nowhere.
struct Tree {
  Tree() : root(std::make_unique<Command>("root")) {
    Command& compute = root->AddCommand(std::make_unique<Command>("compute"));
    Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
    instance.AddCommand(Leaf("get"));
    instance.AddCommand(Leaf("list"));
    compute.AddCommand(NewAlias(instance, "vm"));
    auto v = std::make_unique<Command>("v");
    v->SetAnnotation(kAliasOf, "compute vm");
    root->AddCommand(std::move(v));
    auto broken = std::make_unique<Command>("broken");
    broken->SetAnnotation(kAliasOf, "compute nope");
    root->AddCommand(std::move(broken));
  }
  std::unique_ptr<Command> root;
};

TEST(RewriteCompletionArgsTest, AliasWordsBecomeTheOriginalsPath) {
  const struct {
    V args;
    std::optional<V> want;
  } cases[] = {
      // An alias: the original's path, then what followed the alias; the word being
      // completed stays as it is, even when it looks like an alias.
      {{"__complete", "compute", "vm", "g"}, V{"__complete", "compute", "instance", "g"}},
      {{"__completeNoDesc", "compute", "vm", "get", "--f"},
       V{"__completeNoDesc", "compute", "instance", "get", "--f"}},
      {{"__complete", "compute", "vm"}, V{"__complete", "compute", "vm"}},
      // A chain of aliases resolves fully.
      {{"__complete", "v", "list", ""}, V{"__complete", "compute", "instance", "list", ""}},
      // A group that is no alias: the same words.
      {{"__complete", "compute", "instance", ""}, V{"__complete", "compute", "instance", ""}},
      // Not a completion request, too few words, unknown words, a broken alias: untouched.
      {{"compute", "vm", "get"}, std::nullopt},
      {{"__complete"}, std::nullopt},
      {{"__complete", "nope", ""}, std::nullopt},
      {{"__complete", "broken", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Tree t;
    EXPECT_EQ(RewriteCompletionArgs(*t.root, c.args), c.want);
  }
}

TEST(RewriteCompletionArgsTest, CompletesAfterAnAliasAsAfterTheOriginal) {
  Tree t;
  std::ostringstream out;
  t.root->SetOut(&out);
  const V args = {"__complete", "compute", "vm", ""};
  std::optional<V> rewritten = RewriteCompletionArgs(*t.root, args);
  ASSERT_TRUE(rewritten.has_value());
  t.root->SetArgs(*rewritten);
  ExecuteC(*t.root);
  EXPECT_THAT(out.str(), ::testing::HasSubstr("get\n"));
  EXPECT_THAT(out.str(), ::testing::HasSubstr("list\n"));
}

}  // namespace
}  // namespace quorix::cli::aliasing
