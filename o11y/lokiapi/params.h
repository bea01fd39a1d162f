// The parameter records of the 24 operations. Fields stand in encoding order; required
// texts are always sent (also when empty), optional values only when set, lists one pair
// per item. Nothing is validated before sending.
#ifndef QUORIX_O11Y_LOKIAPI_PARAMS_H_
#define QUORIX_O11Y_LOKIAPI_PARAMS_H_

#include <string>
#include <vector>

#include "o11y/lokiapi/schemas.h"

namespace o11y::lokiapi {

struct QueryParams {
  OptString query;
  OptString base_query;
  OptInt limit;
  OptString time;
  OptDirection direction;
  OptString x_query_tags;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct QueryLocalParams : QueryParams {};

struct QueryRangeParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptPrometheusDuration step;
  OptInt limit;
  OptDirection direction;
  OptString x_query_tags;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct QueryRangeLocalParams : QueryRangeParams {};

struct LabelsParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptString x_query_tags;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct LabelsLocalParams : LabelsParams {};

struct LabelValuesParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  std::string name;
  OptString x_query_tags;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct LabelValuesLocalParams : LabelValuesParams {};

struct SeriesParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  std::vector<std::string> match;
  OptString base_query;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct SeriesLocalParams : SeriesParams {};

struct IndexVolumeParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptInt limit;
  OptString target_labels;
  OptString aggregate_by;
  OptString x_region;
};

struct IndexVolumeRangeParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptPrometheusDuration step;
  OptInt limit;
  OptString target_labels;
  OptString aggregate_by;
  OptString x_region;
};

struct StatsParams {
  std::string start;
  std::string end;
  OptString query;
  OptString base_query;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct StatsLocalParams : StatsParams {};

struct BucketsParams {
  std::string workspace;
  OptString x_region;
  OptBool x_logging_internal_multiregion;
};
struct BucketsLocalParams : BucketsParams {};

struct DetectedFieldValuesParams {
  std::string name;
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptString x_region;
};

struct DetectedFieldsParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptString x_region;
};
struct DetectedLabelsParams : DetectedFieldsParams {};

struct DrilldownLimitsParams {
  OptString x_region;
};

struct PatternsParams {
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptPrometheusDuration step;
  OptString x_region;
};

struct WorkspacesParams {
  OptString x_region;
};

struct CreateXRQCommandParams {
  CreateXRQCommandCommandType command_type;
  OptString query;
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptPrometheusDuration step;
  OptString x_region;
  OptString interval;
  OptString resolution;
  OptString query_type;
};

struct CreateYTQueryParams {
  std::string query_engine;
  std::string start;
  std::string end;
  OptPrometheusDuration since;
  OptString query;
  OptString base_query;
  OptPrometheusDuration step;
  OptInt limit;
  OptDirection direction;
  OptString x_query_tags;
  OptString x_region;
  OptString interval;
  OptString query_type;
  OptString resolution;
};

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_PARAMS_H_
