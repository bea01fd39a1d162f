// A resource group built from one service of the real schema under a profile of the
// test's choice: how the engine's tests meet the rules of packages not wired yet.
//
//   TestGroup g(kProfile, kRouteTables, &vosdk::services::vpc::v1::Methods);
//   EXPECT_THAT(g.Names(), Contains("list-aggregated"));
#ifndef QUORIX_CLI_ENGINE_TESTING_TEST_GROUP_H_
#define QUORIX_CLI_ENGINE_TESTING_TEST_GROUP_H_

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/recipe.h"
#include "cli/engine/version_group.h"

namespace quorix::cli::engine::testing {

using MethodTable = std::span<const vosdk::services::client::Method> (*)();

/// See the file comment. `profile` and `service` must outlive it.
struct TestGroup {
  TestGroup(const PackageProfile& profile, const ServiceRecipe& service, MethodTable methods)
      : package{.version = "v1",
                .profile = &profile,
                .services = std::span<const ServiceRecipe>(&service, 1),
                .methods = methods},
        group(BuildResourceGroup(package, service)) {}

  /// The child `name`; a test failure (and the group itself) when there is none.
  Command& Child(std::string_view name) {
    for (const auto& c : group->Commands()) {
      if (c->Name() == name) return *c;
    }
    ADD_FAILURE() << "no command " << name;
    return *group;
  }

  /// The children's names, in attachment order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : group->Commands()) names.emplace_back(c->Name());
    return names;
  }

  /// The method commands: every child but the operation group and the edit commands.
  std::vector<Command*> Methods() const {
    std::vector<Command*> out;
    for (const auto& c : group->Commands()) {
      if (c->Name() != "operation" && !c->Name().starts_with("edit")) out.push_back(c);
    }
    return out;
  }

  PackageRecipe package;
  std::unique_ptr<Command> group;
};

}  // namespace quorix::cli::engine::testing

#endif  // QUORIX_CLI_ENGINE_TESTING_TEST_GROUP_H_
