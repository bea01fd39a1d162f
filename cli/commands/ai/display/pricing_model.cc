#include "cli/commands/ai/display/pricing_model.h"

namespace quorix::cli::ai {

using ::quorix::ai::v1::PricingModelSpec;

std::string FormatPricingModel(const PricingModelSpec* model) {
  if (model == nullptr) return "";
  switch (model->model_case()) {
    case PricingModelSpec::kOnDemand:
      return "On-demand";
    case PricingModelSpec::kFollowsSpotPrice:
      return "Follows spot price";
    case PricingModelSpec::kSpotPricingPolicy: {
      const std::string& id = model->spot_pricing_policy().id();
      return id.empty() ? "Spot pricing policy" : "Spot pricing policy (" + id + ")";
    }
    case PricingModelSpec::MODEL_NOT_SET:
      break;
  }
  return "";
}

}  // namespace quorix::cli::ai
