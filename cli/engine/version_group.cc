#include "cli/engine/version_group.h"

#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/deprecation.h"
#include "cli/engine/attached_commands.h"
#include "cli/engine/edit_command.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/method_command.h"
#include "cli/engine/naming.h"
#include "cli/engine/new_group.h"
#include "cli/engine/operation_group.h"
#include "cli/engine/schema_facts.h"
#include "cli/engine/service_profile.h"

namespace quorix::cli::engine {

namespace {

const MethodRecipe* RecipeOf(const ServiceRecipe& service, std::string_view method) {
  for (const MethodRecipe& r : service.methods) {
    if (r.method == method) return &r;
  }
  return nullptr;
}

// Hands `command` to the build's receiver, if it has one.
void HandOver(const BuiltCommandReceiver& receive, BuiltKind kind, Command& command,
              const ServiceRecipe* service, const vosdk::services::client::Method* method) {
  if (!receive) return;
  receive(BuiltCommand{.kind = kind, .command = &command, .service = service, .method = method});
}

// Attaches the recipe's hand-written commands, each right after the child named by its
// `after` (at the end when the group has none of that name).
void AttachRecipeCommands(Command& group, const ServiceRecipe& service) {
  if (service.commands.empty()) return;
  std::vector<std::unique_ptr<Command>> children = group.TakeCommands();
  for (const AttachedCommand& c : service.commands) {
    AttachedCommandBuilder build = FindAttachedCommand(c.command);
    if (build == nullptr) continue;
    auto at = children.end();
    for (auto it = children.begin(); it != children.end(); ++it) {
      if ((*it)->Name() == c.after) at = it + 1;
    }
    children.insert(at, build());
  }
  group.AddCommands(std::move(children));
}

}  // namespace

std::unique_ptr<Command> BuildResourceGroup(const PackageRecipe& package_recipe,
                                            const ServiceRecipe& service,
                                            const BuiltCommandReceiver& receive) {
  const PackageRecipe& package = WithServiceProfile(package_recipe, service);
  std::string name =
      service.group.empty() ? ResourceGroupName(service.service) : std::string(service.group);
  std::unique_ptr<Command> group = NewGroup(name);
  group->SetShort(Text::Borrowed(CommentOf(service.service)));
  if (!service.aliases.empty())
    group->SetAliases(std::vector<std::string>(service.aliases.begin(), service.aliases.end()));
  group->SetAnnotation(kQuorixServiceCommand, "true");
  // The warning the deprecation installs skips the group itself (a service command) and
  // shows before every command below it.
  if (!service.deprecation.empty()) DeprecateCommandWithDetails(*group, service.deprecation);
  std::vector<std::unique_ptr<Command>> methods;
  for (const vosdk::services::client::Method& m : package.methods()) {
    if (!IsApiMethod(m, service.service)) continue;
    std::optional<Flavour> flavour = FlavourOf(*package.profile, m);
    if (!flavour) continue;
    MethodSpec spec;
    spec.package = &package;
    spec.service = &service;
    spec.method = &m;
    spec.recipe = RecipeOf(service, m.name);
    spec.flavour = *flavour;
    spec.id_argument = TakesIdArgument(*package.profile, m, *flavour);
    methods.push_back(NewMethodCommand(spec));
    HandOver(receive, BuiltKind::kMethodCommand, *methods.back(), &service, &m);
  }
  group->AddCommands(std::move(methods));
  // The operation group comes right after the method commands, before the edit commands.
  if (std::unique_ptr<Command> operations = NewOperationGroup(package, service))
    group->AddCommand(std::move(operations));
  AttachRecipeCommands(*group, service);
  for (std::unique_ptr<Command>& edit : NewEditCommands(package, service))
    group->AddCommand(std::move(edit));
  group->SetAnnotation(kNonlocalAliasesUnprocessed, "");
  if (!service.in_version_group)
    HandOver(receive, BuiltKind::kResourceGroup, *group, &service, nullptr);
  return group;
}

std::unique_ptr<Command> BuildVersionGroup(const PackageRecipe& package,
                                           const BuiltCommandReceiver& receive) {
  std::unique_ptr<Command> version = NewGroup(package.version);
  for (const ServiceRecipe& service : package.services) {
    std::unique_ptr<Command> group = BuildResourceGroup(package, service, receive);
    if (service.in_version_group) {
      version->AddCommands(group->TakeCommands());
    } else {
      version->AddCommand(std::move(group));
    }
  }
  HandOver(receive, BuiltKind::kVersionGroup, *version, nullptr, nullptr);
  return version;
}

}  // namespace quorix::cli::engine
