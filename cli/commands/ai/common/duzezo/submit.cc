// Create: sends the request, reports the new Duzezo's ID, follows the operation and shows
// what it made. Where each text goes, by mode:
//
//   mode                 output stream                               error stream
//   dry run              nothing (the caller reports)                nothing
//   wait, no --format    ID (and source-job block), success, view    progress
//   wait, --format       the Duzezo in the format                    ID (and block), progress
//   --async              ID (and source-job block)                   nothing
#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/common/duzezo/raverere_paths.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/duzezo_layout.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/operationwait/wait.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/operations/operation.h"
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
  if (deps.sdk == nullptr) return Fail(Internal("SDK is not initialized"));
  std::ostream& out = *deps.io.out;
  std::ostream& err = *deps.io.err;

  auto request = Proto(dry_run);
  if (!request) return Fail(errors::NewExtraCallError(std::move(request).error()));
  auto client = clients::NewDuzezoService(deps.sdk);
  auto operation = client->Create(deps.ctx, *request, {});
  if (!operation) return Fail(std::move(operation).error());
  if (dry_run) return Ok();

  const bool formatted = deps.format != nullptr;
  const std::string id = (*operation)->ResourceID();
  if (!id.empty()) {
    std::ostream& to = formatted && !async ? err : out;
    to << "Duzezo ID: " << id << "\n";
    if (Status s = Written(to, "print duzezo ID"); !s) return s;
    if (source_job) {
      to << SourceJobBlock(*this);
      if (Status s = Written(to, "print RaverEre details"); !s) return s;
    }
  }

  if (async) {
    if (id.empty()) return Fail(Internal("duzezo create operation did not return resource ID"));
    if ((*operation)->Done()) return vosdk::operations::NewError(*operation);
    return Ok();
  }

  std::vector<operationwait::Option> wait_options = {operationwait::WithWriter(err)};
  wait_options.insert(wait_options.end(), deps.wait.begin(), deps.wait.end());
  if (Status s = operationwait::Wait(deps.ctx, *operation, wait_options); !s) return s;

  // The final state names the Duzezo; a service may name it only once done.
  pb::GetDuzezoRequest get;
  get.set_id((*operation)->ResourceID());
  auto duzezo = client->Get(deps.ctx, get, {});
  if (!duzezo) return Fail(errors::NewExtraCallError(std::move(duzezo).error()));

  if (formatted) {
    auto text = io::MarshalOutput(*duzezo, /*emit_unpopulated=*/false, *deps.format);
    if (!text) return Fail(std::move(text).error());
    out << *text;
    return Ok();
  }
  out << "Duzezo created successfully.\n";
  if (Status s = Written(out, "print duzezo create success"); !s) return s;
  const Timestamp now = deps.io.now ? deps.io.now() : Timestamp(std::chrono::system_clock::now());
  const bool color = ColorsOn(deps.styling);
  PrintDuzezo(out, *duzezo, now, color);
  PrintUsefulCommands(out, "duzezo", get.id(), parent_id, /*with_details=*/true, color);
  return Ok();
}

}  // namespace quorix::cli::ai
