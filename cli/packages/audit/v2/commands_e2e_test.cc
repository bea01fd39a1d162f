// The audit v2 commands in the real binary, against the fake platform: the event list as
// JSON (the request its flags make, the filter hidden in the debug log and sent whole,
// times refused before any call), the events of every page, and the export start (its
// period, event type and destination oneofs) and cancel, each ending in the export read
// after its operation.
#include <gmock/gmock.h>
#include <google/protobuf/struct.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/audit/v2/audit_event.pb.h"
#include "quorix/audit/v2/audit_event_export.pb.h"
#include "quorix/audit/v2/audit_event_export_service.pb.h"
#include "quorix/audit/v2/audit_event_service.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::audit::v2 {
namespace {

namespace pb = ::quorix::audit::v2;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kTenant[] = "tenant-e00audit01";
constexpr char kEvents[] = "/quorix.audit.v2.AuditEventService/List";
constexpr char kExports[] = "/quorix.audit.v2.AuditEventExportService/";
constexpr char kFilter[] = "resource.metadata.id='computeinstance-e00secret'";

std::string Method(const char* name) { return std::string(kExports) + name; }

class AuditCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kTenant)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"audit", "v2"}, args));
  }
};

// The old help of start heads each level with the schema's comment on it (help pads the
// columns, so runs of blanks count as one).
TEST_F(AuditCommandsTest, StartsOldHelpHeadsItsLevelsWithTheirComments) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Run({"audit-event-export", "start", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string help;
  for (char ch : r.out) {
    if (ch == ' ' && help.ends_with(' ')) continue;
    help += ch;
  }
  for (const char* line :
       {"\n Metadata: Metadata associated with the new export.\n",
        "\n Spec: Specification for the new export.\n",
        "\n Params [required]: Filter based on which audit logs must be exported.\n",
        "\n QuorixObjectStorage [required]: An object storage bucket that will be used as the "
        "destination for audit logs.\n You must have `storage.upload` permission for successful "
        "execution.\n"}) {
    EXPECT_THAT(help, HasSubstr(line));
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

// An event's parameters nest as deep as its request did. The answer is read as deep as
// the program's own walks of messages go, 1000 levels below it (the library's own limit is
// 100): an answer nested deeper is refused for its depth, whatever it is, and bytes that
// are no message are still told apart.
TEST_F(AuditCommandsTest, AnAnswerIsReadAsDeepAsTheProgramWalksAndRefusedForItsDepthPastThat) {
  // A page whose deepest message is `levels` below it: the event (1), its request (2),
  // the parameters Struct (3), its field's entry (4) and Value (5), then a Struct, entry
  // and Value for every three levels more.
  auto nested = [](int levels) {
    pb::ListAuditEventResponse page;
    pb::AuditEvent* event = page.add_items();
    event->set_id("event-deep");
    google::protobuf::Value* value =
        &(*event->mutable_request()->mutable_parameters()->mutable_fields())["in"];
    int depth = 5;
    for (; levels - depth >= 3; depth += 3) {
      value = &(*value->mutable_struct_value()->mutable_fields())["in"];
    }
    if (levels - depth == 0) value->set_string_value("bottom");
    if (levels - depth == 1) value->mutable_struct_value();
    if (levels - depth == 2) value->mutable_list_value()->add_values()->set_string_value("bottom");
    return page.SerializeAsString();
  };
  const std::vector<std::string> list = {"audit-event", "list",
                                         "--start",     "2025-04-01T00:00:00Z",
                                         "--end",       "2025-04-02T00:00:00Z",
                                         "--region",    "eu-north1",
                                         "--format",    "json"};
  for (int levels : {99, 100, 101, 400, 998, 999, 1000}) {
    SCOPED_TRACE(levels);
    platform_->Script(kEvents, {.body = nested(levels)});
    e2e::RunResult r = Run(list);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"event-deep\""));
    EXPECT_EQ(levels % 3 == 0, r.out.find("\"bottom\"") == std::string::npos) << r.out;
  }
  // Under --debug the answer is logged too, through the sanitizer's walk.
  platform_->Script(kEvents, {.body = nested(1000)});
  std::vector<std::string> debug = list;
  debug.push_back("--debug");
  e2e::RunResult r = Run(debug);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"bottom\""));

  const std::string cannot =
      "cannot read the service's answer (quorix.audit.v2.ListAuditEventResponse): ";
  for (int levels : {1001, 1002, 1003, 5000}) {
    SCOPED_TRACE(levels);
    platform_->Script(kEvents, {.body = nested(levels)});
    r = Run(list);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr(cannot + "it nests messages " + std::to_string(levels) +
                                 " levels deep, deeper than 1000, the most this program reads"));
    EXPECT_THAT(r.err, Not(HasSubstr("not a valid message")));
    EXPECT_THAT(r.out, IsEmpty());
  }
  for (int levels : {32, 1001}) {
    SCOPED_TRACE(levels);
    std::string cut = nested(levels);
    cut.resize(cut.size() - 3);
    platform_->Script(kEvents, {.body = cut});
    r = Run(list);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr(cannot + "its bytes are not a valid message"));
  }
}

TEST_F(AuditCommandsTest, EventListPrintsJsonAndSendsTheFilterWholeButNeverLogsIt) {
  pb::ListAuditEventResponse page;
  pb::AuditEvent* event = page.add_items();
  event->set_id("event-1");
  event->set_action("DELETE");
  platform_->Respond(kEvents, page);
  e2e::RunResult r =
      Run({"audit-event", "list", "--parent-id", kTenant, "--start", "2025-04-01T00:00:00.5+02:00",
           "--end", "2025-04-02T00:00:00Z", "--region", "eu-north1", "--filter", kFilter,
           "--event-type", " DATA_PLANE ", "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"event-1\""));
  EXPECT_THAT(r.out, HasSubstr("\"action\": \"DELETE\""));
  auto sent = OnlyRequest<pb::ListAuditEventRequest>(kEvents);
  EXPECT_EQ(sent.parent_id(), kTenant);
  EXPECT_EQ(sent.start().seconds(), 1743458400) << "the instant, not the offset";
  EXPECT_EQ(sent.start().nanos(), 500000000);
  EXPECT_EQ(sent.end().seconds(), 1743552000);
  EXPECT_EQ(sent.region(), "eu-north1");
  EXPECT_EQ(sent.filter(), kFilter);
  EXPECT_EQ(sent.event_type(), pb::DATA_PLANE);
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr("e00secret"))) << r.err;

  // Without the optional flags: no filter, event type 0, page size 0.
  platform_->ClearCalls();
  r = Run({"audit-event", "list", "--start", "2025-04-01T00:00:00Z", "--end",
           "2025-04-02T00:00:00Z", "--region", "eu-north1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::ListAuditEventRequest>(kEvents);
  EXPECT_EQ(sent.parent_id(), kTenant) << "the profile's tenant";
  EXPECT_EQ(sent.event_type(), pb::EVENT_TYPE_UNSPECIFIED);
  EXPECT_EQ(sent.page_size(), 0);
  EXPECT_EQ(sent.filter(), "");
}

TEST_F(AuditCommandsTest, EventListRefusesBadTimesAndTypesBeforeAnyCall) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--start", "2025-04-01"}, "--start"},
      {{"--end", "2025-04-01T00:00:00"}, "--end"},
      {{"--event-type", "management"},
       "unexpected flag value \"management\". Possible values: "
       "event_type_unspecified|control_plane|data_plane"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Run(e2e::Words({"audit-event", "list"}, c.args));
    EXPECT_EQ(r.exit_code, 2) << c.args[0] << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error)) << c.args[0];
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(AuditCommandsTest, EventListAllFollowsEveryPage) {
  pb::ListAuditEventResponse first, second;
  first.add_items()->set_id("event-1");
  first.set_next_page_token("t1");
  second.add_items()->set_id("event-2");
  platform_->Respond(kEvents, first);
  platform_->Respond(kEvents, second);
  e2e::RunResult r = Run({"audit-event", "list", "--all", "--page-size", "10", "--start",
                          "2025-04-01T00:00:00Z", "--end", "2025-04-02T00:00:00Z", "--region",
                          "eu-north1", "--format", "jsonpath={.items[*].id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "event-1 event-2\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kEvents);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const pb::ListAuditEventRequest&>(*call.request).page_size(), 0);
  EXPECT_EQ(static_cast<const pb::ListAuditEventRequest&>(*calls[1].request).page_token(), "t1");
}

TEST_F(AuditCommandsTest, StartSendsThePeriodAndDestinationAndPrintsTheExport) {
  pb::AuditEventExport exported;
  exported.mutable_metadata()->set_id("auditexport-e00x1");
  platform_->Respond(Method("Get"), exported);
  // The service answers the start done, naming the export it made.
  ::quorix::common::v1::Operation op;
  op.set_id("operation-e00start1");
  op.set_resource_id("auditexport-e00x1");
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  platform_->Respond(Method("Start"), op);
  e2e::RunResult r =
      Run({"audit-event-export", "start", "--params-from", "2025-04-01T00:00:00Z", "--params-to",
           "2025-04-06T00:00:00Z", "--params-event-type", "control_plane", "--region", "eu-north1",
           "--quorix-object-storage-bucket-by-id-id", "bucket-e00b1", "--params-filter", kFilter,
           "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "auditexport-e00x1\n");
  auto sent = OnlyRequest<pb::StartRequest>(Method("Start"));
  EXPECT_EQ(sent.region(), "eu-north1");
  EXPECT_EQ(sent.metadata().parent_id(), kTenant) << "filled from the profile";
  EXPECT_EQ(sent.spec().params().from().seconds(), 1743465600);
  EXPECT_EQ(sent.spec().params().to().seconds(), 1743897600);
  EXPECT_EQ(sent.spec().params().event_type(), pb::CONTROL_PLANE);
  EXPECT_EQ(sent.spec().params().filter(), kFilter);
  EXPECT_EQ(sent.spec().quorix_object_storage().bucket_by_id().id(), "bucket-e00b1");
  EXPECT_EQ(sent.spec().quorix_object_storage().object_prefix(), "");
  EXPECT_EQ(OnlyRequest<pb::GetRequest>(Method("Get")).id(), "auditexport-e00x1");

  // Without destination flags no destination goes out; the service decides.
  platform_->ClearCalls();
  r = Run({"audit-event-export", "start", "--region", "eu-north1", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::StartRequest>(Method("Start"));
  EXPECT_FALSE(sent.has_spec());
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[a-z0-9-]+\n")) << "the operation ID alone";

  // The start's event type offers no unspecified value.
  r = Run({"audit-event-export", "start", "--params-event-type", "event_type_unspecified"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: control_plane|data_plane"));
}

TEST_F(AuditCommandsTest, CancelWaitsAndPrintsTheExport) {
  pb::AuditEventExport exported;
  exported.mutable_metadata()->set_id("auditexport-e00x1");
  exported.mutable_metadata()->set_parent_id(kTenant);
  platform_->Put(exported);
  e2e::RunResult r = Run({"audit-event-export", "cancel", "auditexport-e00x1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::CancelRequest>(Method("Cancel")).id(), "auditexport-e00x1");
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"auditexport-e00x1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("resource_id")));
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
}

}  // namespace
}  // namespace quorix::cli::generated::audit::v2
