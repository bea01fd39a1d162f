// The steps of a Duzezo made from a failed job. Creating one is not available yet: the
// create refuses --from-job before any call, and the later steps, which Init reaches only
// once a source job is set, change nothing.
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/duzezo/run_impl.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

Status DuzezoRunImpl::InheritFromJob(const CreateDeps&) {
  return Fail(errors::NewInvalidArgumentError(
      Error("--from-job is not supported by this version of the CLI yet")));
}

std::string DuzezoRunImpl::RaverereName() const { return name; }

void DuzezoRunImpl::ResolveRaverereRoute() {}

Status DuzezoRunImpl::PlaceRaverere(bool) { return Ok(); }

Result<std::vector<FileInjection>> DuzezoRunImpl::RaverereFiles() const {
  return std::vector<FileInjection>{};
}

std::string DuzezoRunImpl::RaverereBootstrapScript() const { return ""; }

}  // namespace quorix::cli::ai
