// The List calls of the AI workload lists: every page or the first one of a project's jobs
// and endpoints, and a bounded look at its Duzezos.
//
//   auto jobs = ListJobs(ctx, *client, "project-e00abc", /*page_size=*/0, /*all=*/true);
//   if (!jobs) return Fail(jobs.error());   // an auxiliary-call error around the call's
//
// A failed call is an auxiliary-call error around the service's error, and the items of
// earlier pages are dropped. Following every page stops with an internal error when the
// service hands out a page token it gave before, which would otherwise never end.
#ifndef QUORIX_CLI_COMMANDS_AI_LIST_LIST_CALLS_H_
#define QUORIX_CLI_COMMANDS_AI_LIST_LIST_CALLS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "quorix/ai/v1/duzezo.pb.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {

/// The jobs of project `parent`: one List call of `page_size` (0 leaves the size to the
/// service), or with `all` every page, in the order the service answers them.
Result<std::vector<::quorix::ai::v1::Job>> ListJobs(const vosdk::conn::CallContext& ctx,
                                                    ::vosdk::services::ai::v1::JobService& client,
                                                    std::string_view parent, int64_t page_size,
                                                    bool all);

/// The endpoints of project `parent`, as ListJobs.
Result<std::vector<::quorix::ai::v1::Endpoint>> ListEndpoints(
    const vosdk::conn::CallContext& ctx, ::vosdk::services::ai::v1::EndpointService& client,
    std::string_view parent, int64_t page_size, bool all);

/// Up to a limit of a project's Duzezos and whether it has more.
struct DuzezoSummary {
  std::vector<::quorix::ai::v1::Duzezo> items;
  bool more = false;
};

/// One List call of `limit` + 1 Duzezos of project `parent`: with more than `limit` in the
/// answer the first `limit` and more; otherwise all of them, and more exactly when the
/// answer has a next page.
Result<DuzezoSummary> ListDuzezosSummary(const vosdk::conn::CallContext& ctx,
                                         ::vosdk::services::ai::v1::DuzezoService& client,
                                         std::string_view parent, int64_t limit);

/// `n` + 1, or `n` when that does not fit: the page size that tells whether more than `n`
/// items exist.
int64_t OneMore(int64_t n);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_LIST_LIST_CALLS_H_
