// The quota allowance schema (quorix.quotas.v1) as the registry holds it after start-up.
// No field of it is sensitive, so no message has a sanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "quorix/quotas/v1/quota_allowance.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace quotas = quorix::quotas::v1;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using textformat::EnumText;

// The `vrid` option that names the five container kinds in the schema's order, as one-line
// text prints a repeated string: one "key: value" pair per kind.
std::string Kinds(const char* key) {
  std::string out;
  for (const char* kind : {"tenant", "aitenant", "kolvartenant", "project", "aiproject"}) {
    out += std::string(out.empty() ? "" : " ") + key + ": \"" + kind + "\"";
  }
  return "[quorix.vrid] { " + out + " }";
}

TEST(QuotasSchemaTest, Files) {
  EXPECT_EQ(CensusOfPackage("quorix.quotas.v1"), (Census{.files = 5,
                                                         .content_free_files = 3,
                                                         .messages = 10,
                                                         .enums = 2,
                                                         .services = 1,
                                                         .methods = 6}));
  ExpectFile({"quorix/quotas/v1/quota_allowance.proto",
              {"buf/validate/validate.proto", "quorix/annotations.proto",
               "quorix/common/v1/metadata.proto"},
              {"QuotaAllowanceSpec", "QuotaAllowanceStatus", "QuotaAllowance"},
              {},
              {.files = 1, .messages = 3, .enums = 2}});
  ExpectFile({"quorix/quotas/v1/quota_allowance_service.proto",
              {"buf/validate/validate.proto", "quorix/annotations.proto",
               "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
               "quorix/quotas/v1/quota_allowance.proto"},
              {"CreateQuotaAllowanceRequest", "UpdateQuotaAllowanceRequest",
               "DeleteQuotaAllowanceRequest", "ListQuotaAllowancesRequest",
               "GetQuotaAllowanceRequest", "ListQuotaAllowancesResponse", "GetByNameRequest"},
              {},
              {.files = 1, .messages = 7, .services = 1, .methods = 6}});
}

TEST(QuotasSchemaTest, Service) {
  ExpectService({"quorix.quotas.v1.QuotaAllowanceService",
                 "quota-dispatcher.billing-cpl",
                 {"List(ListQuotaAllowancesRequest) ListQuotaAllowancesResponse",
                  "Get(GetQuotaAllowanceRequest) QuotaAllowance",
                  "GetByName(GetByNameRequest) QuotaAllowance",
                  "Create(CreateQuotaAllowanceRequest) quorix.common.v1.Operation",
                  "Update(UpdateQuotaAllowanceRequest) quorix.common.v1.Operation",
                  "Delete(DeleteQuotaAllowanceRequest) quorix.common.v1.Operation"}});
}

TEST(QuotasSchemaTest, NumberingAndEnums) {
  EXPECT_THAT(FieldNumbers("quorix.quotas.v1.QuotaAllowanceStatus"),
              ElementsAre(1, 2, 3, 6, 7, 8, 9, 10));
  EXPECT_THAT(ReservedNumbers("quorix.quotas.v1.QuotaAllowanceStatus"), IsEmpty());
  EXPECT_THAT(OneofMembers("quorix.quotas.v1.QuotaAllowanceSpec._limit"), ElementsAre("limit"));
  EXPECT_EQ(static_cast<int>(quotas::QuotaAllowanceStatus::STATE_DELETED), 10);
  EXPECT_EQ(EnumText(static_cast<quotas::QuotaAllowanceStatus::State>(4)), "4");
  EXPECT_EQ(EnumText(quotas::QuotaAllowanceStatus::USAGE_STATE_NOT_APPLICABLE),
            "USAGE_STATE_NOT_APPLICABLE");
  // An unset limit and a limit of 0 differ on the wire.
  quotas::QuotaAllowanceSpec spec;
  EXPECT_EQ(spec.SerializeAsString(), "");
  spec.set_limit(0);
  EXPECT_EQ(spec.SerializeAsString(), std::string("\x08\x00", 2));
}

TEST(QuotasSchemaTest, RulesAndAnnotations) {
  EXPECT_EQ(OptionsText("quorix.quotas.v1.QuotaAllowance"), "[quorix.resource_behavior]: UNNAMED");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.QuotaAllowance.metadata"),
            "[buf.validate.field] { required: true } " + Kinds("parent_resource"));
  EXPECT_EQ(OptionsText("quorix.quotas.v1.QuotaAllowance.status"),
            "[quorix.field_behavior]: OUTPUT_ONLY");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.QuotaAllowanceSpec.region"),
            "[quorix.field_behavior]: IMMUTABLE");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.CreateQuotaAllowanceRequest.metadata"),
            Kinds("parent_resource"));
  EXPECT_EQ(OptionsText("quorix.quotas.v1.UpdateQuotaAllowanceRequest.metadata"), "");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.UpdateQuotaAllowanceRequest.spec"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(
      OptionsText("quorix.quotas.v1.DeleteQuotaAllowanceRequest.id"),
      R"([buf.validate.field] { required: true } [quorix.field_behavior]: IDENTIFIER [quorix.vrid] { resource: "quotaallowance" })");
  EXPECT_EQ(
      OptionsText("quorix.quotas.v1.GetQuotaAllowanceRequest.id"),
      R"([buf.validate.field] { required: true } [quorix.field_behavior]: IDENTIFIER [quorix.vrid] { resource: "quotaallowance" })");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.ListQuotaAllowancesRequest.parent_id"),
            "[buf.validate.field] { required: true } " + Kinds("resource"));
  EXPECT_EQ(OptionsText("quorix.quotas.v1.ListQuotaAllowancesRequest.page_size"), "");
  EXPECT_EQ(OptionsText("quorix.quotas.v1.GetByNameRequest.parent_id"),
            "[buf.validate.field] { required: true } " + Kinds("resource"));
  EXPECT_EQ(OptionsText("quorix.quotas.v1.GetByNameRequest.region"),
            "[buf.validate.field] { required: true }");
}

TEST(QuotasSchemaTest, NothingToSanitize) {
  int count = 0;
  EXPECT_THAT(SanitizedMessages("quorix.quotas.v1", &count), IsEmpty());
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
