#include "cli/packages/msp/postgresql/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/msp/postgresql/v1alpha1/backup_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"
#include "vosdk/services/quorix/msp/postgresql/v1alpha1/services.h"

namespace quorix::cli::generated::msp::postgresql::v1alpha1 {

namespace {

namespace pb = ::quorix::msp::postgresql::v1alpha1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, a level's nested sets by field
// name (a spec's backup, bootstrap and config; a template's disk, hosts and resources); an
// ID argument wherever the request has an `--id` (get, get-for-backup, delete, update,
// restore, stop, start; no backup command, whose requests name `cluster_id` and
// `backup_id`). The operations are alpha ones, waited for quietly; create, restore,
// update, stop and start print the cluster, delete the operation; the backup commands
// print their operations, since a backup is not read by an ID; `operation wait` on a
// finished delete prints the operation, the cluster being gone. The bootstrap password
// may come from a file or standard input (`--bootstrap-user-password-file`). Style: the
// help printer's blocks with its types, the heading's comment from the field.
constexpr engine::PackageProfile kProfile{
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .id_argument = engine::IdArgument::kIdFlag,
    .alpha_operation_wait = engine::AlphaOperationWait::kPollQuietly,
    .secret_flag_sources = engine::SecretFlagSources::kValueOrFile,
    .gone_resource = engine::GoneResource::kPrintsOperation,
    .help_style = {.heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField},
};

constexpr MethodRecipe kBackupMethods[] = {
    {.method = "List",
     .example = "**List PostgreSQL backups**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 backup list\n"
                "```"},
    {.method = "ListByCluster",
     .example = "**List backups for a PostgreSQL cluster**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 backup list-by-cluster \\\n"
                "  --cluster-id <cluster_ID>\n"
                "```"},
    {.method = "Create",
     .example = "**Create a PostgreSQL backup**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 backup create --cluster-id <cluster_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a PostgreSQL backup**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 backup delete \\\n"
                "  --cluster-id <cluster_ID> --backup-id <backup_ID>\n"
                "```"},
};

constexpr MethodRecipe kClusterMethods[] = {
    {.method = "GetByName",
     .example = "**Save a PostgreSQL cluster ID by name**\n"
                "```\n"
                "export PG_CLUSTER_ID=$(quorix msp postgresql v1alpha1 cluster get-by-name \\\n"
                "  --name <cluster_name> --format json | jq -r '.metadata.id')\n"
                "```\n"
                "\n"
                "**Get connection endpoints by cluster name**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster get-by-name \\\n"
                "  --name <cluster_name> --format json \\\n"
                "  | jq -r '.status.connection_endpoints.public_read_write'\n"
                "quorix msp postgresql v1alpha1 cluster get-by-name \\\n"
                "  --name <cluster_name> --format json \\\n"
                "  | jq -r '.status.connection_endpoints.private_read_write'\n"
                "```"},
    {.method = "List",
     .example = "**List PostgreSQL clusters**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster list\n"
                "```\n"
                "\n"
                "**List PostgreSQL clusters with a page size**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster list --page-size 10\n"
                "```"},
    {.method = "Create",
     .example = "**Create a PostgreSQL cluster**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster create \\\n"
                "  --name $CLUSTER_NAME \\\n"
                "  --description \"My first PostgreSQL cluster\" \\\n"
                "  --network-id $NETWORK_ID \\\n"
                "  --bootstrap-db-name $BOOTSTRAP_DB_NAME \\\n"
                "  --bootstrap-user-name $BOOTSTRAP_USER_NAME \\\n"
                "  --bootstrap-user-password $BOOTSTRAP_USER_PASSWORD \\\n"
                "  --config-version 16 \\\n"
                "  --config-template-disk-type network-ssd \\\n"
                "  --config-template-disk-size-gibibytes 96 \\\n"
                "  --config-template-resources-platform cpu-e2 \\\n"
                "  --config-template-resources-preset 2vcpu-8gb \\\n"
                "  --config-template-hosts-count 1 \\\n"
                "  --config-public-access\n"
                "```\n"
                "\n"
                "**Create a PostgreSQL cluster with backup settings**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster create \\\n"
                "  --backup-backup-window-start '00:02:00' \\\n"
                "  --backup-retention-policy '7d' \\\n"
                "  <other_parameters>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a PostgreSQL cluster**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster delete --id $CLUSTER_ID_DELETION\n"
                "```"},
    {.method = "Update",
     .example = "**Change a PostgreSQL cluster password**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster update \\\n"
                "  --id <cluster_ID> \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --bootstrap-user-password <new_password>\n"
                "```\n"
                "\n"
                "**Update PostgreSQL cluster configuration**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster update \\\n"
                "  --id $PG_CLUSTER_ID \\\n"
                "  --config-pooler-config-pooling-mode <transaction|session> \\\n"
                "  --config-pooler-config-max-pool-size <pool_size> \\\n"
                "  --config-public-access=<true|false> \\\n"
                "  --config-template-resources-preset <preset> \\\n"
                "  --config-template-disk-size-gibibytes <disk_size> \\\n"
                "  --config-template-hosts-count <hosts_count> \\\n"
                "  --bootstrap-user-password <new_password> \\\n"
                "  <PostgreSQL_parameters>\n"
                "```"},
    {.method = "Restore",
     .example = "**Restore a PostgreSQL cluster from a backup**\n"
                "```\n"
                "quorix msp postgresql v1alpha1 cluster restore \\\n"
                "  --backup-id <backup_ID> \\\n"
                "  --source-cluster-id <ID_of_source_cluster> \\\n"
                "  --name <cluster_name> \\\n"
                "  --bootstrap-user-password *** \\\n"
                "  --network-id vpcnetwork-e*** \\\n"
                "  --recovery-time <yyyy-mm-dd>T<hh:mm:ss>Z\n"
                "```"},
};

// In attachment order: backups, then clusters. Nothing here exports for --format
// terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.msp.postgresql.v1alpha1.BackupService",
     .anchor = &pb::GetBackupRequest::descriptor,
     .methods = kBackupMethods},
    {.service = "quorix.msp.postgresql.v1alpha1.ClusterService",
     .anchor = &pb::GetClusterRequest::descriptor,
     .methods = kClusterMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::msp::postgresql::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root. It stays
// `quorix msp postgresql v1alpha1`: only groups named "v1" are lifted.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::msp::postgresql::v1alpha1
