// The end of an operation flavour after its call, one for the operations of both kinds
// (the v1 operation of method_calls.h and the alpha one of alpha_operation.h), which differ
// only in how one not done is followed and how one answered done tells its failure.
#ifndef QUORIX_CLI_ENGINE_OPERATION_END_H_
#define QUORIX_CLI_ENGINE_OPERATION_END_H_

#include <string>

#include "base/log.h"
#include "base/result.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/engine/method_calls.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"

namespace quorix::cli::engine {

/// With `async` prints the operation's ID bare; otherwise logs "Operation created", prints
/// the waiting warning (not under --debug), follows one not done to its end (`wait`) or
/// takes the failure of one answered done (`failure`), and prints what `fetch` reads of the
/// resource the final state names, or the final operation. Every failure after the call is
/// an ExtraCallError around it.
template <typename OperationPtr, typename Wait, typename Failure>
Status EndOperation(Command& cmd, const GlobalOptions& globals, const log::Logger& logger,
                    const OperationPtr& operation, bool async, const ResourceFetch& fetch,
                    Wait wait, Failure failure) {
  if (async) {
    io::Println(cmd, operation->ID());
    return Ok();
  }
  const std::string id = operation->ID();
  const std::string resource_id = operation->ResourceID();
  logger.Debug("Operation created", {{"id", id},
                                     {"created_at", FormatTimeText(operation->CreatedAt())},
                                     {"resource_id", resource_id}});
  if (!globals.debug) {
    io::PrintWarnCMD(cmd, resource_id.empty()
                              ? "waiting for operation " + Quote(id) + " to complete"
                              : "waiting for operation " + Quote(id) + " over resource " +
                                    Quote(resource_id) + " to complete");
  }
  // Answered done but failed, it fails as a wait that sees it end does.
  if (Status s = operation->Done() ? failure() : wait(); !s) {
    return Fail(errors::NewExtraCallError(s.error()));
  }
  // The resource is the one the final state names: a service may name it only once done.
  if (fetch && !operation->ResourceID().empty()) {
    auto resource = fetch();
    if (!resource) return Fail(errors::NewExtraCallError(resource.error()));
    return PrintMessage(cmd, *globals.format, **resource);
  }
  return PrintMessage(cmd, *globals.format, *operation->Raw());
}

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_OPERATION_END_H_
