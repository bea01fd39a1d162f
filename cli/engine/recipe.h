// Recipe: what a generated package tells the engine besides its profile.
//
// A package is data: its version, its profile, the services it turns into resource
// groups (in attachment order) and, per method, the few texts the schema does not hold
// (examples, a renamed command). Everything else comes from the schema: the methods and
// their order from the typed clients' method table, names from the method and field
// names, help texts from the schema comments, flags from the request descriptors.
//
//   constexpr engine::MethodRecipe kDiskMethods[] = {{.method = "GetByName",
//                                                     .example = kSaveDiskId}};
//   constexpr engine::ServiceRecipe kServices[] = {
//       {.service = "quorix.compute.v1.DiskService", .anchor = &GetDiskRequest::descriptor,
//        .methods = kDiskMethods}};
//
// Descriptors are reached through the anchor (a message of the service's own file), so
// that building the tree registers nothing and a command's schema is registered only
// when that command builds its flags.
#ifndef QUORIX_CLI_ENGINE_RECIPE_H_
#define QUORIX_CLI_ENGINE_RECIPE_H_

#include <google/protobuf/descriptor.h>

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "cli/core/command.h"
#include "cli/engine/package_profile.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// A second name of a request flag. The command's flag-name normaliser maps the alias to
/// the flag's generated name, and help shows it beside (or, with `hide_original`, in place
/// of) that name.
struct FlagAliasRecipe {
  std::string_view alias;
  /// The generated flag name ("params-log-filter-from").
  std::string_view flag;
  bool hide_original = false;
  bool hidden = false;
};

/// What one method command takes from the recipe.
struct MethodRecipe {
  /// The method's name in the schema ("GetByName").
  std::string_view method;
  /// The command's Example text; empty for none.
  std::string_view example = {};
  /// The command's name when it is not the method name in kebab case; empty otherwise.
  std::string_view rename = {};
  /// The flag aliases, in the order of the `flag_aliases` annotation.
  std::span<const FlagAliasRecipe> flag_aliases = {};
  /// For an action (an operation method other than Create, Update and Delete): its run
  /// ends as a delete's does, with the finished operation printed and the shorter --async
  /// text, because what its operation names is gone or is not the service's resource
  /// (a purge, a revocation).
  bool prints_operation = false;
  /// Aliases of the command elsewhere in the tree, as the tree assembly reads them from
  /// `nonlocal_aliases_unprocessed` (".. whoami": `whoami` one level above the command's
  /// group); empty for none.
  std::string_view nonlocal_aliases = {};
};

/// A hand-written command of a resource group (one not made from an API method).
struct AttachedCommand {
  /// The command the group attaches it after ("operation"); the group's other commands
  /// attached after that one follow it.
  std::string_view after;
  /// The name its builder is registered under (attached_commands.h); a group built
  /// without that registration leaves it out.
  std::string_view command;
};

/// One API service, built as one resource group.
struct ServiceRecipe {
  /// The service's full name ("quorix.compute.v1.DiskService").
  std::string_view service;
  /// The descriptor of a message declared in the service's file (or, for a file that
  /// declares none, in a file it imports: the service is then found in that pool).
  const google::protobuf::Descriptor* (*anchor)() = nullptr;
  /// The group's name when it is not the service name without "Service" in kebab case.
  std::string_view group = {};
  /// Other names of the group on a command line ("k-8-s-release"); empty for none.
  std::span<const std::string_view> aliases = {};
  /// The resource's name in the operation group's Short when the typed client spells it
  /// otherwise than the schema's service name ("K8SRelease" for K8sReleaseService);
  /// empty: the service name without "Service".
  std::string_view client_name = {};
  /// Per-method texts; methods not named here get none.
  std::span<const MethodRecipe> methods = {};
  /// Hand-written commands of the group, in attachment order.
  std::span<const AttachedCommand> commands = {};
  /// The rules of this service's commands when they are not the package's profile.
  const PackageProfile* profile = nullptr;
  /// The provider's resource type of the export ("vpc_v1_route_table": the API service,
  /// its version and the resource in snake case) when the group's `get` exports the
  /// resource for --format terraform; empty when no command of the group exports.
  std::string_view export_name = {};
  /// The service's deprecation record as DeprecationDetails JSON
  /// ({"effectiveAt":…,"description":…,"descriptionCli":…}) when the schema deprecates the
  /// service; the group is marked deprecated with it (cli/core/deprecation.h). The tree is
  /// built without descriptors, so the recipe states it; a package test holds it to the
  /// schema's `service_deprecation_details`.
  std::string_view deprecation = {};
  /// The service's method that checks a planned change on the server ("PreflightCheck");
  /// empty for none. Its request carries a `context` (PreflightCheckContext) beside the
  /// create or update request's `metadata` and `spec`, its response the diagnostics. The
  /// group's create, update, edit and edit-by-name then take --no-preflight-check,
  /// --dry-run and --auto-approve and run the check before their call
  /// (cli/terminal/interactive/preflight.h); the method keeps a command of its own.
  std::string_view preflight_method = {};
  /// Whether the service's commands hang directly in the version group instead of in a
  /// resource group of their own (the group is built and then dissolved, so its commands
  /// are exactly those of a group): `quorix registry v1 get` rather than
  /// `quorix registry v1 registry get`, which the version pass then lifts to
  /// `quorix registry get`.
  bool in_version_group = false;
};

/// What kind of command the engine hands to the receiver of a build.
enum class BuiltKind {
  kVersionGroup,   ///< the package's version group
  kResourceGroup,  ///< the group of one service (not for a service `in_version_group`)
  kMethodCommand,  ///< the command of one API method
};

/// One command the engine has built, as the receiver of a build is given it: the command
/// itself, with what it was built from, so that hand-written code can hold on to it and
/// edit or remove it later by identity rather than by looking for a name in the tree.
struct BuiltCommand {
  BuiltKind kind = BuiltKind::kMethodCommand;
  /// The command; the tree owns it (it stays at this address when it moves in the tree).
  Command* command = nullptr;
  /// The entry of `PackageRecipe::services` it was built from; null for the version group.
  const ServiceRecipe* service = nullptr;
  /// The method's row of the package's method table; kMethodCommand only.
  const vosdk::services::client::Method* method = nullptr;
};

/// Receives every command of a package's tree as the engine builds it: each method
/// command when made, each resource group once its children are attached, the version
/// group last. Called on the thread that builds the tree, before anything runs. Whoever
/// builds the package passes it (BuildVersionGroup), so the commands go to the caller that
/// asked for them and nowhere else; empty: none.
using BuiltCommandReceiver = std::function<void(const BuiltCommand& built)>;

/// One generated package: a version group of one API version.
struct PackageRecipe {
  /// The version group's name ("v1").
  std::string_view version;
  const PackageProfile* profile = nullptr;
  /// The resource groups, in attachment order.
  std::span<const ServiceRecipe> services;
  /// The typed clients' method table of the package (vosdk/services/quorix/.../services.h
  /// `Methods()`): the API methods of each service in declaration order, with their marks.
  std::span<const vosdk::services::client::Method> (*methods)() = nullptr;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_RECIPE_H_
