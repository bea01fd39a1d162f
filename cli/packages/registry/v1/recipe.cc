#include "cli/packages/registry/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/registry/v1/artifact_service.pb.h"
#include "quorix/registry/v1/registry_service.pb.h"
#include "vosdk/services/quorix/registry/v1/services.h"

namespace quorix::cli::generated::registry::v1 {

namespace {

namespace pb = ::quorix::registry::v1;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, a level's nested sets by field
// name, enum values without their enum's prefix, an ID argument for get, update and delete,
// and dateless deprecation warnings. Style: the help printer's blocks and types, a heading's
// comment from its field or else its message ("Metadata:" with the common metadata's
// comment).
constexpr engine::PackageProfile kProfile{
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .enum_value_names = engine::EnumValueNames::kStripPrefix,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField},
};

// In attachment order: the artifacts as `image`, then the registries, whose commands hang
// in the version group itself, so that the user reaches them as `quorix registry get`
// beside `quorix registry image …`.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.registry.v1.ArtifactService",
     .anchor = &pb::GetArtifactRequest::descriptor,
     .group = "image"},
    {.service = "quorix.registry.v1.RegistryService",
     .anchor = &pb::GetRegistryRequest::descriptor,
     .export_name = "registry_v1_registry",
     .in_version_group = true},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::registry::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::registry::v1
