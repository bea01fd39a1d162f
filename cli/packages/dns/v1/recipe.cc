#include "cli/packages/dns/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/dns/v1/record.pb.h"
#include "quorix/dns/v1/zone_service.pb.h"
#include "vosdk/services/quorix/dns/v1/services.h"

namespace quorix::cli::generated::dns::v1 {

namespace {

namespace pb = ::quorix::dns::v1;
using engine::ServiceRecipe;

// Rules: every `spec` and resource `metadata` level contributes nothing to a flag's name
// (`--soa-spec-negative-ttl`, `--vpc-primary-network-id`); a field is required with the
// fields that hold it, so the zone's network ID, in the only member of a required oneof,
// is marked; `list-by-network`, which the schema marks paginated, pages as `list` does.
// Create and update print the resource their operation names, delete the operation.
// Style: the help printer's blocks, "[required]" before the kind, headings with the
// field's comment (else its message's), and a oneof heading's "[required]" only in a
// required field.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .paged_lists = engine::PagedLists::kListAndPaginatedMark,
    .operation_result = engine::OperationResult::kResourceOfCreateAndUpdate,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField},
};

// In attachment order. The record service's file declares no message (its requests lie in
// record.proto), so it is anchored by a message of the file it imports; both gets export
// for --format terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.dns.v1.RecordService",
     .anchor = &pb::GetRecordRequest::descriptor,
     .export_name = "dns_v1_record"},
    {.service = "quorix.dns.v1.ZoneService",
     .anchor = &pb::ListZonesByNetworkRequest::descriptor,
     .export_name = "dns_v1_zone"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::dns::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root and lifts its
// groups into `quorix dns`, leaving aliases below `dns v1`.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::dns::v1
