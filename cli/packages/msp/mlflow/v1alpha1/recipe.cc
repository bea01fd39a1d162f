#include "cli/packages/msp/mlflow/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/msp/mlflow/v1alpha1/cluster_service.pb.h"
#include "vosdk/services/quorix/msp/mlflow/v1alpha1/services.h"

namespace quorix::cli::generated::msp::mlflow::v1alpha1 {

namespace {

namespace pb = ::quorix::msp::mlflow::v1alpha1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec; an ID argument wherever the
// request has an `--id` (get, delete, stop, start). The operations are alpha ones, waited
// for quietly; create, stop and start print the cluster, delete the operation (and so does
// `operation wait` on a finished delete, the cluster being gone). The admin
// password may come from a file or standard input (`--admin-password-file`). Style: the
// help printer's blocks with its types, the heading's comment from the field.
constexpr engine::PackageProfile kProfile{
    .id_argument = engine::IdArgument::kIdFlag,
    .alpha_operation_wait = engine::AlphaOperationWait::kPollQuietly,
    .secret_flag_sources = engine::SecretFlagSources::kValueOrFile,
    .gone_resource = engine::GoneResource::kPrintsOperation,
    .help_style = {.heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField},
};

constexpr MethodRecipe kClusterMethods[] = {
    {.method = "GetByName",
     .example = "**Print an MLflow tracking endpoint by cluster name**\n"
                "```\n"
                "quorix msp mlflow v1alpha1 cluster get-by-name \\\n"
                "  --name mlflow-test-cluster --format json \\\n"
                "  | jq -r '.status.tracking_endpoint'\n"
                "```\n"
                "\n"
                "**Set the MLflow tracking URL by cluster name**\n"
                "```\n"
                "export MLFLOW_TRACKING_URI=https://$(quorix msp mlflow v1alpha1 cluster "
                "get-by-name \\\n"
                "  --name mlflow-test-cluster --format json \\\n"
                "  | jq -r '.status.tracking_endpoint')\n"
                "```"},
    {.method = "List",
     .example = "**List MLflow clusters**\n"
                "```\n"
                "quorix msp mlflow v1alpha1 cluster list\n"
                "```"},
    {.method = "Create",
     .example = "**Create an MLflow cluster with configuration options**\n"
                "```\n"
                "quorix msp mlflow v1alpha1 cluster create \\\n"
                "  --name <cluster_name> \\\n"
                "  --description <cluster_description> \\\n"
                "  --public-access=<true|false> \\\n"
                "  --admin-username <admin_username> \\\n"
                "  --admin-password $PASSWORD \\\n"
                "  --service-account-id $SA_ID \\\n"
                "  --storage-bucket-name <bucket_name> \\\n"
                "  --network-id $NETWORK_ID \\\n"
                "  --size medium\n"
                "```\n"
                "\n"
                "**Create an MLflow cluster for a quickstart**\n"
                "```\n"
                "quorix msp mlflow v1alpha1 cluster create \\\n"
                "  --name mlflow-test-cluster \\\n"
                "  --service-account-id $SA_ID \\\n"
                "  --network-id $NETWORK_ID \\\n"
                "  --admin-username admin \\\n"
                "  --admin-password $PASSWORD \\\n"
                "  --public-access=true\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete an MLflow cluster**\n"
                "```\n"
                "quorix msp mlflow v1alpha1 cluster delete <cluster_ID>\n"
                "```"},
};

// The service has no comment, so the group has no Short; it has no Update, so no update
// or edit commands; nothing here exports for --format terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.msp.mlflow.v1alpha1.ClusterService",
     .anchor = &pb::GetClusterRequest::descriptor,
     .methods = kClusterMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::msp::mlflow::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root. It stays
// `quorix msp mlflow v1alpha1`: only groups named "v1" are lifted.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::msp::mlflow::v1alpha1
