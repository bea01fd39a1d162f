#include "cli/packages/tunnel/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/tunnel/v1/tunnel_service.pb.h"
#include "vosdk/services/quorix/tunnel/v1/services.h"

namespace quorix::cli::generated::tunnel::v1 {

namespace {

namespace pb = ::quorix::tunnel::v1;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, a level's nested sets by field
// name, an ID argument for get, update and delete. Style: the help printer's blocks and
// types, a heading's comment from its field or else its message ("Metadata:" with the
// request's own comment on its metadata).
constexpr engine::PackageProfile kProfile{
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField},
};

// The tunnel service's commands hang in the version group itself: `quorix tunnel get`
// beside the hand-written `quorix tunnel connect` and `ssh-config`. The resource is
// unnamed, so there is no get-by-name and no edit-by-name.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.tunnel.v1.TunnelService",
     .anchor = &pb::GetTunnelRequest::descriptor,
     .export_name = "tunnel_v1_tunnel",
     .in_version_group = true},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::tunnel::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::tunnel::v1
