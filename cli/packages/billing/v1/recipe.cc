#include "cli/packages/billing/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/billing/v1/pricing_policy_service.pb.h"
#include "vosdk/services/quorix/billing/v1/services.h"

namespace quorix::cli::generated::billing::v1 {

namespace {

namespace pb = ::quorix::billing::v1;
using engine::ServiceRecipe;

// Rules: flag names without the top-level `metadata` and `spec`; required marks along the
// chain of required fields, the only member of a required oneof included
// (`--compute-instance-spec-v1-platform`); hidden "v-1" second names of the "v1" flags.
// Style: the help printer's blocks and types, a heading's comment from its field (else its
// message), and the schema's tags "[required]" first and "[map]" last.
constexpr engine::PackageProfile kProfile{
    .required_mark = engine::RequiredMark::kAncestorChain,
    .digit_flag_aliases = engine::DigitFlagAliases::kHyphenBeforeDigits,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindBehaviorsMap,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks},
};

// The pricing policies of preemptible VMs; `get` exports a policy for --format terraform.
// The billing v1 calculator is not offered: the calculator commands are those of v1alpha1.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.billing.v1.PricingPolicyService",
     .anchor = &pb::GetPricingPolicyRequest::descriptor,
     .export_name = "billing_v1_pricing_policy"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::billing::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root; the tree
// assembly lifts it into `quorix billing`, `billing v1 pricing-policy` staying an alias.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::billing::v1
