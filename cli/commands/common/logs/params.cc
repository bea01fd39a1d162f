#include "cli/commands/common/logs/params.h"

#include <fmt/format.h>

#include "cli/commands/common/o11y/checks.h"
#include "cli/core/completion.h"
#include "cli/runtime/errors/errors.h"
#include "o11y/logssdk/fetch.h"

namespace quorix::cli::logs {

namespace lokiapi = ::o11y::lokiapi;
using namespace std::chrono_literals;

Status CommonParams::Init(Timestamp now) {
  if (initialized) return Ok();
  initialized = true;
  auto since = o11y::ParseTimeWithLocation(from, now - 1h, false, now);
  if (!since) return Fail(since.error());
  auto until = o11y::ParseTimeWithLocation(to, now, true, now);
  if (!until) return Fail(until.error());
  from_time = since->time;
  to_time = until->time;
  location = since->zone ? *since->zone : until->zone ? *until->zone : o11y::Zone::Local();
  if (!project_id.empty()) return o11y::ValidateProjectID(project_id);
  return Ok();
}

std::string CommonParams::SelectedBucket() const {
  return bucket_enum != nullptr ? bucket_enum->String() : bucket;
}

void CommonParams::RegisterCompletions(Command& cmd) const {
  if (bucket_enum == nullptr) return;
  std::vector<std::string> names = bucket_choices;
  (void)cmd.RegisterFlagCompletionFunc("bucket", [names](Command&, Args, std::string_view) {
    return Completions{names, kShellCompDirectiveNoFileComp};
  });
}

ParamsOption WithBuckets(std::vector<std::string> buckets) {
  return [buckets = std::move(buckets)](ParamsDefaults& d) { d.buckets = buckets; };
}

ParamsOption WithSince(std::string since) {
  return [since = std::move(since)](ParamsDefaults& d) { d.since = since; };
}

namespace {

ParamsDefaults ApplyOptions(const std::vector<ParamsOption>& options) {
  ParamsDefaults d;
  for (const ParamsOption& option : options) option(d);
  return d;
}

void ApplyBucketFlag(CommonParams& p, flags::FlagSet& fs, const std::vector<std::string>& buckets) {
  if (buckets.empty()) {
    fs.StringVar(&p.bucket, "bucket", "",
                 "Log bucket to query. If not specified, you will be prompted to choose from "
                 "available buckets.");
    return;
  }
  if (buckets.size() == 1) {
    p.bucket = buckets[0];
    return;
  }
  p.bucket_choices = buckets;
  std::vector<flags::EnumValue> values;
  for (size_t i = 0; i < buckets.size(); ++i) {
    values.push_back({static_cast<int32_t>(i), Text(buckets[i]), Text()});
  }
  auto value = std::make_unique<flags::EnumFlag>(values);
  p.bucket_enum = value.get();
  fs.Var(std::move(value), "bucket", "Log bucket to query.");
}

// The window flags; `what` names what the command shows ("logs", "metrics", "labels").
void AddWindowFlags(CommonParams& p, flags::FlagSet& fs, const ParamsDefaults& d,
                    std::string_view since_usage, std::string_view until_usage) {
  const std::string accepted = o11y::TimestampAcceptedUsage();
  fs.StringVar(&p.from, "since", d.since,
               fmt::format("{}{}Default is {}.", since_usage, accepted, d.since));
  fs.StringVar(&p.to, "until", d.until, fmt::format("{}{}Default is now.", until_usage, accepted));
}

}  // namespace

ParamsWithFlags<Params> NewParams(const std::vector<ParamsOption>& options) {
  const ParamsDefaults d = ApplyOptions(options);
  auto p = std::make_shared<Params>();
  auto fs = std::make_shared<flags::FlagSet>();
  ApplyBucketFlag(*p, *fs, d.buckets);
  fs->StringVar(&p->project_id, "project-id", d.project_id,
                "Project ID to query logs from. Defaults to parent-id from config if not set.");
  AddWindowFlags(*p, *fs, d, "Show logs starting from this time.", "Show logs up to this time.");
  fs->IntVar(&p->limit, "limit", d.limit,
             fmt::format("Maximum number of log entries to return. Default is {}.", d.limit));
  fs->BoolVar(&p->forward, "forward", d.forward,
              "Display logs in chronological order (oldest first). By default, newest logs are "
              "shown first.");
  fs->BoolVar(&p->follow, "follow", false,
              "Stream new log entries as they arrive. Ignores --limit and --forward.");
  return {p, fs};
}

ParamsWithFlags<MetricsParams> NewMetricsParams(const std::vector<ParamsOption>& options) {
  const ParamsDefaults d = ApplyOptions(options);
  auto p = std::make_shared<MetricsParams>();
  auto fs = std::make_shared<flags::FlagSet>();
  ApplyBucketFlag(*p, *fs, d.buckets);
  fs->StringVar(&p->project_id, "project-id", d.project_id,
                "Project ID to query metrics from. Defaults to parent-id from config if not set.");
  AddWindowFlags(*p, *fs, d, "Show metrics starting from this time.",
                 "Show metrics up to this time.");
  fs->StringVar(&p->step, "step", "",
                "Resolution step width (e.g., '5m', '1h'). Default is auto-calculated to ~100 "
                "points.");
  fs->BoolVar(&p->instant, "instant", false,
              "Evaluate query at a single point in time (--until or now).");
  return {p, fs};
}

ParamsWithFlags<CommonParams> NewLabelsParams(const std::vector<ParamsOption>& options) {
  const ParamsDefaults d = ApplyOptions(options);
  auto p = std::make_shared<CommonParams>();
  auto fs = std::make_shared<flags::FlagSet>();
  ApplyBucketFlag(*p, *fs, d.buckets);
  fs->StringVar(&p->project_id, "project-id", d.project_id,
                "Project ID to query logs from. Defaults to parent-id from config if not set.");
  AddWindowFlags(*p, *fs, d, "Show labels from this time.", "Show labels up to this time.");
  return {p, fs};
}

Result<BaseQuery> BuildBaseQuery(const ReadDeps& deps, std::string_view query,
                                 std::string_view bucket, std::string_view resource_id) {
  std::string used(bucket);
  if (used.empty() && query.find("__bucket__") == std::string_view::npos) {
    auto chosen = ChooseBucket(deps);
    if (!chosen) return Fail(chosen.error());
    used = *chosen;
  }
  ::o11y::logssdk::LabelSelector selector;
  if (!used.empty()) selector.matchers.push_back({"__bucket__", "=", used});
  if (!resource_id.empty()) {
    selector.matchers.push_back({"sp_resource_id", "=", std::string(resource_id)});
  }
  return BaseQuery{selector.String(), used};
}

Result<std::string> ChooseBucket(const ReadDeps& deps) {
  lokiapi::LabelValuesParams p;
  p.name = "__bucket__";
  auto got = deps.client->Call(deps.ctx, p);
  if (!got) return Fail(errors::NewExtraCallError(Error::Wrap("get buckets error", got.error())));
  if (got->response.status != "success") {
    return Fail(errors::NewExtraCallError(
        Error(fmt::format("not success status: {}", got->response.status))));
  }
  const std::vector<std::string> values = got->response.data.value_or(std::vector<std::string>{});
  if (values.empty()) return Fail(errors::NewExtraCallError(Error("no buckets found")));
  if (values.size() == 1) return values[0];
  auto index = deps.io.prompter->Select("Choose bucket", values);
  if (!index) return Fail(errors::NewCancelledByUserError(index.error()));
  return values[*index];
}

}  // namespace quorix::cli::logs
