// The default tenant and project of a profile, chosen from what the signed-in account can
// see: the IAM v2 tenant and project listings, usable states only, the current value
// first, in a searchable selection list. A listing that fails or is empty lets the user
// type the ID instead.
#ifndef QUORIX_CLI_COMMANDS_PROFILE_TENANT_PROJECT_H_
#define QUORIX_CLI_COMMANDS_PROFILE_TENANT_PROJECT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/app/config/config.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/term/style.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/sdk.h"

namespace quorix::cli::profile {

/// An entry of the tenant list.
struct TenantChoice {
  std::string id;
  std::string name;
  bool current = false;
};

/// An entry of the project list; `state` is the lower-cased state name ("active").
struct ProjectChoice {
  std::string id;
  std::string name;
  std::string region;
  std::string state;
  bool current = false;
};

/// Chooses the tenant, then the project, and stores them in `profile` as `tenant-id`
/// and `parent-id`. With `update` false, a choice whose value is already set is skipped.
/// A failed listing is a warning on the command's error stream, not an error; a prompt
/// error is returned as an internal error.
Status ChooseTenantAndProject(const CommandRun& cmd, const std::shared_ptr<vosdk::SDK>& sdk,
                              bool update, config::Profile& profile);

/// The tenants to offer: every page of the listing, usable states only, the current one
/// first and the others by name. A listing error is an extra-call error.
Result<std::vector<::quorix::iam::v2::Tenant>> GetAvailableTenants(
    const vosdk::conn::CallContext& ctx, const CommandRun& cmd,
    const std::shared_ptr<vosdk::SDK>& sdk, std::string_view current_tenant_id);

/// The projects to offer: those of `tenant_id`, or with no tenant ID those of each of
/// `tenants` (a tenant whose listing fails adds what came before the failure), usable
/// states only, the current one first and the others by name.
Result<std::vector<::quorix::iam::v2::Project>> GetAvailableProjects(
    const vosdk::conn::CallContext& ctx, const CommandRun& cmd,
    const std::shared_ptr<vosdk::SDK>& sdk, const std::vector<::quorix::iam::v2::Tenant>& tenants,
    std::string_view tenant_id, std::string_view current_parent_id);

/// The entries of the tenant list; a current ID that is not listed comes first.
std::vector<TenantChoice> TenantChoices(const std::vector<::quorix::iam::v2::Tenant>& tenants,
                                        std::string_view current_tenant_id);
/// The entries of the project list; with `same_tenant`, a current ID that is not listed
/// comes first.
std::vector<ProjectChoice> ProjectChoices(const std::vector<::quorix::iam::v2::Project>& projects,
                                          bool same_tenant, std::string_view current_parent_id);

/// Whether a search text keeps an entry: the lower-cased text in the lower-cased ID, in
/// the name (and for projects the region or state) as stored, or in "current" for the
/// current entry.
bool TenantMatches(const TenantChoice& entry, std::string_view input);
bool ProjectMatches(const ProjectChoice& entry, std::string_view input);

/// The row text of an entry (without the cursor mark).
term::DisplayText TenantRow(const TenantChoice& entry, bool color);
term::DisplayText ProjectRow(const ProjectChoice& entry, bool color);

}  // namespace quorix::cli::profile

#endif  // QUORIX_CLI_COMMANDS_PROFILE_TENANT_PROJECT_H_
