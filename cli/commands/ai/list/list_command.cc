#include "cli/commands/ai/list/list_command.h"

#include <fmt/format.h>

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/format_given.h"
#include "cli/commands/ai/display/created_at.h"
#include "cli/commands/ai/display/enum_name.h"
#include "cli/commands/ai/display/section.h"
#include "cli/commands/ai/display/state.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/commands/ai/list/list_calls.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/styling.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

constexpr std::string_view kParentIdHelp =
    "Parent ID (if not specified, it will be taken from the CLI profile)";

// What the table shows of one kind, and whether the project has more of it.
template <typename Item>
struct Listed {
  std::vector<Item> items;
  bool more = false;
};

// The first `limit` of `all`, and whether there were more.
template <typename Item>
Listed<Item> FirstOf(std::vector<Item> all, int64_t limit) {
  Listed<Item> listed;
  listed.more = static_cast<int64_t>(all.size()) > limit;
  if (listed.more) all.resize(static_cast<size_t>(limit));
  listed.items = std::move(all);
  return listed;
}

// One row of the table; its state coloured when `color`.
template <typename Item>
void Row(TabAligner& table, std::string_view type, const Item& item, Timestamp now, bool color) {
  const auto& metadata = item.metadata();
  table << fmt::format(
      "{}\t{}\t{}\t{}\t{}\t{}\t{}\n", type, metadata.id(), metadata.name(), item.spec().platform(),
      item.spec().preset(), FormatState(EnumValueName(item.status().state()), color),
      FormatCreatedAt(metadata.has_created_at() ? &metadata.created_at() : nullptr, now));
}

// The service's first answer in the given format, as it comes.
template <typename Request, typename Client>
Status PrintFirstPage(Client& client, std::string_view parent, int64_t page_size,
                      const ListDeps& deps) {
  Request request;
  request.set_parent_id(std::string(parent));
  request.set_page_size(page_size);
  auto page = client.List(deps.ctx, request, {});
  if (!page) return Fail(errors::NewExtraCallError(std::move(page).error()));
  auto text = io::MarshalOutput(*page, /*emit_unpopulated=*/false, *deps.format);
  if (!text) return Fail(std::move(text).error());
  *deps.io.out << *text;
  return Ok();
}

void PrintHint(const ListDeps& deps, std::string_view label, std::string_view kind,
               std::string_view parent) {
  const std::string command =
      fmt::format("{} ai {} list --parent-id {}", deps.program, kind, parent);
  *deps.io.out << RenderMarkdownInTerminal(fmt::format("\n{}:\t`{}`\n", label, command),
                                           deps.markdown);
}

// The run of one list command from its tree: the dependencies of the run, the flags and
// the process's program word.
Status RunFromCommand(const CommandRun& cmd, ListKind kind, const ListOptions& options,
                      const Deps& deps) {
  ListDeps d;
  const term::Styling& styling = deps.styling;
  // The list's states follow --color, as lines do, where the other AI views decide by
  // their stream.
  d.color = styling.On(term::Text::kLines, term::Stream::kStdout);
  if (deps.sdk != nullptr) {
    std::shared_ptr<::vosdk::iface::SDK> sdk = deps.sdk;
    d.endpoints = clients::NewEndpointService(sdk);
    d.jobs = clients::NewJobService(sdk);
    d.duzezos = clients::NewDuzezoService(sdk);
    d.profile_parent_id = deps.sdk->ParentID();
  }
  d.ctx = RunCallContext(cmd.GetContext());
  d.format = GivenFormat(cmd, deps.globals.format);
  d.program = ProgramWord();
  d.io = CommandIO(cmd);
  d.markdown = MarkdownTargetOf(*d.io.out, styling.On(term::Text::kOutput, term::Stream::kStdout));
  return RunList(kind, options, d);
}

std::unique_ptr<Command> NewList(std::string_view short_text, ListKind kind) {
  auto cmd = std::make_unique<Command>("list");
  cmd->SetAnnotation(
      kApiCalls, "quorix.ai.v1.JobService quorix.ai.v1.EndpointService quorix.ai.v1.DuzezoService");
  cmd->SetShort(std::string(short_text));
  cmd->SetArgsValidator(NoArgs);
  auto options = std::make_shared<ListOptions>();
  cmd->AddFlagsBuilder([options, kind](Command& c) { AddListFlags(c.Flags(), *options, kind); });
  cmd->SetRun(RunWithDeps([options, kind](CommandRun& c, Args, const Deps& deps) {
    return RunFromCommand(c, kind, *options, deps);
  }));
  return cmd;
}

}  // namespace

void AddListFlags(flags::FlagSet& fs, ListOptions& options, ListKind kind) {
  fs.StringVar(&options.parent_id, "parent-id", "", std::string(kParentIdHelp));
  if (kind == ListKind::kOverview) {
    fs.Int64Var(&options.page_size, "page-size", 3, "Number of items to request per resource type");
  }
}

Status RunList(ListKind kind, const ListOptions& options, const ListDeps& deps) {
  const std::string parent = options.parent_id.empty() ? deps.profile_parent_id : options.parent_id;
  if (parent.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error("default parent id is not specified in the profile, use --parent-id flag")));
  }
  if (deps.endpoints == nullptr || deps.jobs == nullptr || deps.duzezos == nullptr)
    return Fail(errors::NewInternalError(Error("SDK is not initialized")));

  Listed<pb::Endpoint> endpoints;
  Listed<pb::Job> jobs;
  Listed<pb::Duzezo> duzezos;
  switch (kind) {
    case ListKind::kJobs: {
      if (deps.format != nullptr) {
        return PrintFirstPage<pb::ListJobsRequest>(*deps.jobs, parent, options.page_size, deps);
      }
      auto all = ListJobs(deps.ctx, *deps.jobs, parent, 0, /*all=*/true);
      if (!all) return Fail(std::move(all).error());
      jobs.items = *std::move(all);
      break;
    }
    case ListKind::kEndpoints: {
      if (deps.format != nullptr) {
        return PrintFirstPage<pb::ListEndpointsRequest>(*deps.endpoints, parent, options.page_size,
                                                        deps);
      }
      auto all = ListEndpoints(deps.ctx, *deps.endpoints, parent, 0, /*all=*/true);
      if (!all) return Fail(std::move(all).error());
      endpoints.items = *std::move(all);
      break;
    }
    case ListKind::kDuzezos: {
      if (deps.format != nullptr) {
        return PrintFirstPage<pb::ListDuzezosRequest>(*deps.duzezos, parent, options.page_size,
                                                      deps);
      }
      auto all = ListDuzezos(deps.ctx, *deps.duzezos, parent, 0, /*all=*/true);
      if (!all) return Fail(std::move(all).error());
      duzezos.items = *std::move(all);
      break;
    }
    case ListKind::kOverview: {
      const int64_t limit = options.page_size;
      if (limit < 1)
        return Fail(errors::NewInvalidArgumentError(Error("pagesize must be greater than 0")));
      // One more than shown, only to learn whether a hint is due; a next-page token alone
      // says nothing, as the service may send one after a last full page.
      auto first_endpoints =
          ListEndpoints(deps.ctx, *deps.endpoints, parent, OneMore(limit), false);
      if (!first_endpoints) return Fail(std::move(first_endpoints).error());
      endpoints = FirstOf(*std::move(first_endpoints), limit);
      auto first_jobs = ListJobs(deps.ctx, *deps.jobs, parent, OneMore(limit), false);
      if (!first_jobs) return Fail(std::move(first_jobs).error());
      jobs = FirstOf(*std::move(first_jobs), limit);
      auto summary = ListDuzezosSummary(deps.ctx, *deps.duzezos, parent, limit);
      if (!summary) return Fail(std::move(summary).error());
      duzezos.items = std::move(summary->items);
      duzezos.more = summary->more;
      break;
    }
  }

  if (endpoints.items.empty() && jobs.items.empty() && duzezos.items.empty()) {
    *deps.io.err << (kind == ListKind::kDuzezos ? "No Duzezos\n"
                                                : "No endpoints, jobs, or Duzezos\n");
    return Ok();
  }
  const Timestamp now = deps.io.now();
  TabAligner table = Aligned(*deps.io.out);
  table << "Type\tID\tName\tPlatform\tResources\tState\tCreated\n";
  for (const pb::Endpoint& e : endpoints.items) Row(table, "endpoint", e, now, deps.color);
  for (const pb::Job& j : jobs.items) Row(table, "job", j, now, deps.color);
  for (const pb::Duzezo& z : duzezos.items) Row(table, "duzezo", z, now, deps.color);
  if (Status s = table.Flush(); !s) return s;

  if (kind != ListKind::kOverview) return Ok();
  if (jobs.more) PrintHint(deps, "List the remaining jobs", "job", parent);
  if (endpoints.more) PrintHint(deps, "List the remaining endpoints", "endpoint", parent);
  if (duzezos.more) PrintHint(deps, "List the remaining Duzezos", "duzezo", parent);
  return Ok();
}

std::unique_ptr<Command> NewListCommand() {
  return NewList("Lists endpoints, jobs, and Duzezos.", ListKind::kOverview);
}

std::unique_ptr<Command> NewJobListCommand() { return NewList("Lists jobs.", ListKind::kJobs); }

std::unique_ptr<Command> NewEndpointListCommand() {
  return NewList("Lists endpoints.", ListKind::kEndpoints);
}

std::unique_ptr<Command> NewDuzezoListCommand() {
  return NewList("Lists Duzezos.", ListKind::kDuzezos);
}

}  // namespace quorix::cli::ai
