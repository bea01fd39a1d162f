// What the log sanitizer does to the audit messages: the filter expression of an event
// listing or of an export is hidden; the audit record itself, free-form structures,
// addresses and masked tokens included, is logged as it came.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

TEST(AuditSanitizers, ExactlyTheMessagesThatReachAFilter) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.audit.v2", &count),
            (std::set<std::string>{"ListAuditEventRequest", "AuditEventExportParams",
                                   "AuditEventExportSpec", "AuditEventExport", "StartRequest",
                                   "ListAuditEventExportResponse"}));
  EXPECT_EQ(count, 26);
}

class AuditSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(AuditSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string AType(const char* name) { return std::string("quorix.audit.v2.") + name; }

constexpr char kListRest[] =
    R"(parent_id: "tenant-e00a" page_size: 100 start { seconds: 1 } end { seconds: 2 }
       page_token: "p" event_type: CONTROL_PLANE region: "eu-north1")";

// A list request with every field set, and `filter` as given ("" leaves it out).
std::string ListRequest(const char* filter) {
  std::string out = kListRest;
  if (*filter != '\0') out.append(" filter: \"").append(filter).append("\"");
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Audit, AuditSanitizeTable,
    ::testing::Values(
        SanitizeCase{"ListFilterHidden", AType("ListAuditEventRequest"),
                     ListRequest("action='DELETE'"), ListRequest("**HIDDEN**")},
        SanitizeCase{"ListEmptyFilterHiddenToo", AType("ListAuditEventRequest"), ListRequest(""),
                     ListRequest("**HIDDEN**")},
        SanitizeCase{"EventsUnchanged", AType("ListAuditEventResponse"),
                     R"(items { id: "e" authentication { authenticated: true
                                  token_credential { masked_token: "eyJ...xyz" } }
                                request { client_ip: "10.0.0.1"
                                          parameters { fields { key: "k" value { string_value: "v" } } } } }
                        next_page_token: "t")",
                     R"(items { id: "e" authentication { authenticated: true
                                  token_credential { masked_token: "eyJ...xyz" } }
                                request { client_ip: "10.0.0.1"
                                          parameters { fields { key: "k" value { string_value: "v" } } } } }
                        next_page_token: "t")"},
        SanitizeCase{
            "ExportParams", AType("AuditEventExportParams"),
            R"(from { seconds: 1 } to { seconds: 2 } filter: "type='x'" event_type: DATA_PLANE)",
            R"(from { seconds: 1 } to { seconds: 2 } filter: "**HIDDEN**" event_type: DATA_PLANE)"},
        SanitizeCase{
            "ExportSpec", AType("AuditEventExportSpec"),
            R"(params { filter: "f" } quorix_object_storage { bucket_by_id { id: "b" } })",
            R"(params { filter: "**HIDDEN**" } quorix_object_storage { bucket_by_id { id: "b" } })"},
        SanitizeCase{"ExportSpecWithoutParamsUnchanged", AType("AuditEventExportSpec"),
                     R"(quorix_object_storage { object_prefix: "auditlogs" })",
                     R"(quorix_object_storage { object_prefix: "auditlogs" })"},
        SanitizeCase{"Export", AType("AuditEventExport"),
                     R"(metadata { id: "x" } spec { params { filter: "f" } }
                        status { state: AUDIT_EVENT_EXPORT_STATE_RUNNING message: "m" })",
                     R"(metadata { id: "x" } spec { params { filter: "**HIDDEN**" } }
                        status { state: AUDIT_EVENT_EXPORT_STATE_RUNNING message: "m" })"},
        SanitizeCase{"StartWithoutSpecUnchanged", AType("StartRequest"), R"(region: "eu-north1")",
                     R"(region: "eu-north1")"},
        SanitizeCase{"StartEmptyFilter", AType("StartRequest"),
                     R"(region: "eu-north1" spec { params { } })",
                     R"(region: "eu-north1" spec { params { filter: "**HIDDEN**" } })"},
        SanitizeCase{
            "ExportPageSkipsItemsWithoutParams", AType("ListAuditEventExportResponse"),
            R"(items { spec { params { filter: "a" } } } items { metadata { id: "2" } }
                        items { spec { params { filter: "c" } } })",
            R"(items { spec { params { filter: "**HIDDEN**" } } } items { metadata { id: "2" } }
                        items { spec { params { filter: "**HIDDEN**" } } })"},
        SanitizeCase{"CancelUnchanged", AType("CancelRequest"), R"(id: "x")", R"(id: "x")"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
