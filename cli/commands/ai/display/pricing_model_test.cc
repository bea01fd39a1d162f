#include "cli/commands/ai/display/pricing_model.h"

#include <gtest/gtest.h>

namespace quorix::cli::ai::pricing_model_test {
namespace {

using ::quorix::ai::v1::PricingModelSpec;

TEST(FormatPricingModelTest, Table) {
  PricingModelSpec none;
  PricingModelSpec on_demand;
  on_demand.mutable_on_demand();
  PricingModelSpec follows;
  follows.mutable_follows_spot_price();
  PricingModelSpec policy;
  policy.mutable_spot_pricing_policy()->set_id("pricingpolicy-e00abc");
  PricingModelSpec policy_without_id;
  policy_without_id.mutable_spot_pricing_policy();
  struct Case {
    const PricingModelSpec* model;
    std::string want;
  } cases[] = {
      {nullptr, ""},
      {&none, ""},
      {&on_demand, "On-demand"},
      {&follows, "Follows spot price"},
      {&policy, "Spot pricing policy (pricingpolicy-e00abc)"},
      {&policy_without_id, "Spot pricing policy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPricingModel(c.model), c.want)
        << (c.model ? c.model->ShortDebugString() : "null");
  }
}

}  // namespace
}  // namespace quorix::cli::ai::pricing_model_test
