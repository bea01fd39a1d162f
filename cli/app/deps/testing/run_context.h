// Test helper: the context of a run as the entry starts one (main/entry.cc), for the tests
// that drive a command's steps or its calls without the entry:
//
//   Command root("quorix");
//   root.SetContext(WithDeps(testing_deps::RunContext(), deps));
#ifndef QUORIX_CLI_APP_DEPS_TESTING_RUN_CONTEXT_H_
#define QUORIX_CLI_APP_DEPS_TESTING_RUN_CONTEXT_H_

#include <memory>
#include <utility>

#include "cli/app/deps/deps.h"
#include "cli/core/context.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/run_call.h"
#include "cli/runtime/grpc/headers/container.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::testing_deps {

/// `ctx` with what every run carries: what its root is made with (what `ctx` carries when it
/// carries a record, else testing_tree::RootContext's: the empty environment and a record at
/// the defaults) and the run's call context, carrying that record and `container` (a fresh
/// one unless the test reads it) for the response headers and warnings of the run's calls.
/// A context without them has no answer for the readers of the run's calls, which stop the
/// program.
inline Context RunContext(const Context& ctx = {},
                          std::shared_ptr<headers::Container> container = nullptr) {
  if (container == nullptr) container = std::make_shared<headers::Container>();
  const Context root = SharedRunRecordOf(ctx) != nullptr ? ctx : testing_tree::RootContext(ctx);
  const vosdk::conn::CallContext call = testing_tree::RunCall(
      headers::ContextWithContainer(vosdk::conn::CallContext(), std::move(container)),
      SharedRunRecordOf(root));
  return WithRunCallContext(root, call);
}

}  // namespace quorix::cli::testing_deps

#endif  // QUORIX_CLI_APP_DEPS_TESTING_RUN_CONTEXT_H_
