// Create of a Duzezo: the create call, then FollowCreate with the Duzezo's words, its Get,
// its readable view and, for one made from a failed job, the block that tells where that
// job's files are. --async prints the ID line alone, whatever the format.
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "base/error.h"
#include "cli/commands/ai/common/duzezo/raverere_paths.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/workload/follow_create.h"
#include "cli/commands/ai/display/duzezo_layout.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

// Where the files of a Duzezo made from a job are, and how to rerun the job's command.
std::string SourceJobBlock(const DuzezoRunImpl& run) {
  const std::string& dir = run.raverere_directory;
  const std::string editable = JoinContainerPath(run.workspace_path, kRaverereWorkspaceDir);
  return "RaverEre source Job: " + run.source_job->metadata().id() +
         "\nPersistent workspace: " + run.workspace_path +
         "\nOriginal command: " + JoinContainerPath(dir, kRaverereCommandFile) +
         "\nEditable command: " + JoinContainerPath(editable, kRaverereEditableCommandFile) +
         "\nFailure details: " + JoinContainerPath(dir, kRaverereFailureFile) +
         "\nSanitized rerun baseline: " + JoinContainerPath(dir, kRaverereRerunFile) +
         "\nEditable rerun manifest: " + JoinContainerPath(editable, kRaverereRerunFile) +
         "\nRun editable command after SSH: sh " + JoinContainerPath(dir, kRaverereRunScript) +
         " run\n";
}

}  // namespace

Status DuzezoRunImpl::Create(const CreateDeps& deps, bool dry_run) const {
  if (Status s = RequireSdk(deps); !s) return s;
  auto request = Proto(dry_run);
  if (!request) return Fail(errors::NewExtraCallError(std::move(request).error()));
  auto client = clients::NewDuzezoService(deps.sdk);
  auto operation = client->Create(deps.ctx, *request, {});
  if (!operation) return Fail(std::move(operation).error());
  if (dry_run) return Ok();

  CreatedKind kind{.kind = "duzezo", .title = "Duzezo"};
  if (source_job) {
    kind.after_id = [this](std::ostream& to) {
      to << SourceJobBlock(*this);
      return Written(to, "print RaverEre details");
    };
  }
  kind.get = [&](const std::string& id) -> Result<CreatedResource> {
    pb::GetDuzezoRequest get;
    get.set_id(id);
    auto duzezo = client->Get(deps.ctx, get, {});
    if (!duzezo) return Fail(errors::NewExtraCallError(std::move(duzezo).error()));
    return CreatedResource{.resource = std::make_unique<pb::Duzezo>(*std::move(duzezo)), .id = id};
  };
  kind.show = [](std::ostream& out, const google::protobuf::Message& duzezo, Timestamp now,
                 bool color) {
    PrintDuzezo(out, static_cast<const pb::Duzezo&>(duzezo), now, color);
  };
  auto created = FollowCreate(deps, *this, *operation, kind);
  if (!created) return Fail(std::move(created).error());
  return Ok();
}

}  // namespace quorix::cli::ai
