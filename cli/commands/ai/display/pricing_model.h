// The pricing model of a workload in words.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_PRICING_MODEL_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_PRICING_MODEL_H_

#include <string>

#include "quorix/ai/v1/pricing.pb.h"

namespace quorix::cli::ai {

/// "On-demand", "Follows spot price", "Spot pricing policy (<id>)" ("Spot pricing policy"
/// without an ID); empty for no model (a null `model`, or one with no kind chosen).
std::string FormatPricingModel(const ::quorix::ai::v1::PricingModelSpec* model);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_PRICING_MODEL_H_
