// The parameters of a log read and their flags: the project, the time window of --since
// and --until with the zone results are shown in, the bucket, and per kind of read the
// limit, direction and follow switch (log queries) or the step and instant switch (metric
// queries). A builder makes a record and a flag set bound to it; the command copies the
// flags into its own.
//
//   auto [params, flag_set] = NewParams();
//   cmd->Flags().AddFlagSet(*flag_set);
//   ...in the run: if (Status s = params.Init(deps.io.now()); !s) return s;
#ifndef QUORIX_CLI_COMMANDS_COMMON_LOGS_PARAMS_H_
#define QUORIX_CLI_COMMANDS_COMMON_LOGS_PARAMS_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "cli/commands/common/logs/read_deps.h"
#include "cli/commands/common/o11y/time_values.h"
#include "cli/core/command.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::logs {

/// The page on the log query language that the help of a query flag or argument points to.
inline constexpr std::string_view kQueryLanguageDocs =
    "https://docs.quorix.cloud/observability/logs/query-language";

/// What every log read shares.
struct CommonParams {
  std::string project_id;  ///< --project-id; may be empty
  std::string from;        ///< --since
  std::string to;          ///< --until
  std::string bucket;      ///< --bucket, or the bucket the command preset
  /// The --bucket value when the command preset two or more buckets; else null.
  flags::EnumFlag* bucket_enum = nullptr;
  std::vector<std::string> bucket_choices;

  Timestamp from_time{};
  Timestamp to_time{};
  o11y::Zone location = o11y::Zone::Local();
  bool initialized = false;

  /// Resolves the window against `now` and the display zone and checks --project-id; only
  /// the first call does anything.
  Status Init(Timestamp now);
  /// The bucket chosen: the --bucket choice when there are choices, else `bucket`.
  std::string SelectedBucket() const;
  /// Offers the bucket choices as --bucket's completion, when there are choices.
  void RegisterCompletions(Command& cmd) const;
};

/// Log entry queries.
struct Params : CommonParams {
  int limit = 100;       ///< --limit
  bool forward = false;  ///< --forward
  bool follow = false;   ///< --follow
};

/// Metric queries.
struct MetricsParams : CommonParams {
  std::string step;      ///< --step
  bool instant = false;  ///< --instant
};

/// The defaults the builders make their flags from.
struct ParamsDefaults {
  int limit = 100;
  std::string since = "1h";
  std::string until;
  std::string project_id;
  bool forward = false;
  std::vector<std::string> buckets;
};
using ParamsOption = std::function<void(ParamsDefaults&)>;
/// Presets the buckets: one means no --bucket flag; two or more a choice among them.
ParamsOption WithBuckets(std::vector<std::string> buckets);
/// The default of --since.
ParamsOption WithSince(std::string since);

/// A record and the flags bound to it; the flags refer to the record, which lives as long
/// as either holder.
template <typename P>
struct ParamsWithFlags {
  std::shared_ptr<P> params;
  std::shared_ptr<flags::FlagSet> flags;
};

/// --bucket, --project-id, --since, --until, --limit, --forward, --follow.
ParamsWithFlags<Params> NewParams(const std::vector<ParamsOption>& options = {});
/// --bucket, --project-id, --since, --until, --step, --instant.
ParamsWithFlags<MetricsParams> NewMetricsParams(const std::vector<ParamsOption>& options = {});
/// --bucket, --project-id, --since, --until.
ParamsWithFlags<CommonParams> NewLabelsParams(const std::vector<ParamsOption>& options = {});

/// The base selector of a read and the bucket it names (empty when none).
struct BaseQuery {
  std::string selector;
  std::string bucket;
};

/// Chooses the bucket interactively when none is selected and `query` does not name
/// __bucket__ itself, then gives the selector of the bucket and the resource ID.
Result<BaseQuery> BuildBaseQuery(const ReadDeps& deps, std::string_view query,
                                 std::string_view bucket, std::string_view resource_id);

/// The project's only bucket, or the one the user picks from the list ("Choose bucket",
/// through the prompter); failures are auxiliary-call errors ("get buckets error: ...",
/// "not success status: %s", "no buckets found"), an interrupted choice is cancelled by
/// the user.
Result<std::string> ChooseBucket(const ReadDeps& deps);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_COMMON_LOGS_PARAMS_H_
