// The log export commands in the real binary, against the fake platform: create (--async,
// the wait ending in the operation itself, the bucket oneof, the levels left out), get and
// cancel under the alias --id and the generated name, list as one page, the v1 alias path,
// the aliases in both helps, the export format's every value, and the empty agentmanager
// group gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/logging/v1/log_export.pb.h"
#include "quorix/logging/v1/log_export_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::logging::v1 {
namespace {

using ::quorix::logging::v1::CancelExportLogsRequest;
using ::quorix::logging::v1::ExportLogsRequest;
using ::quorix::logging::v1::GetExportInfoRequest;
using ::quorix::logging::v1::ListExportsRequest;
using ::quorix::logging::v1::ListExportsResponse;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kExport[] = "/quorix.logging.v1.LogExportService/ExportLogs";
constexpr char kGetInfo[] = "/quorix.logging.v1.LogExportService/GetExportInfo";
constexpr char kList[] = "/quorix.logging.v1.LogExportService/ListExports";
constexpr char kCancel[] = "/quorix.logging.v1.LogExportService/CancelExportLogs";
constexpr char kProject[] = "project-e00logs01";

class LogExportCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"logging", "export"}, args));
  }
};

TEST_F(LogExportCommandsTest, CreateAsyncPrintsOnlyTheOperationId) {
  e2e::RunResult r = Run({"create", "--parent-id", kProject, "--bucket-name", "logs-bucket",
                          "--async", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n{}]+\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_NE(platform_->Operation(r.out.substr(0, r.out.size() - 1)), nullptr);

  // The bucket by name alone: its parent stays empty, and no parent comes from the profile
  // for anything but the request's own --parent-id.
  ExportLogsRequest sent = OnlyRequest<ExportLogsRequest>(kExport);
  EXPECT_EQ(sent.parent_id(), kProject);
  ASSERT_TRUE(sent.params().has_quorix_object_storage());
  ASSERT_TRUE(sent.params().quorix_object_storage().has_by_name());
  EXPECT_EQ(sent.params().quorix_object_storage().by_name().name(), "logs-bucket");
  EXPECT_EQ(sent.params().quorix_object_storage().by_name().parent_id(), "");
  EXPECT_FALSE(sent.params().has_log());
}

TEST_F(LogExportCommandsTest, CreateWaitsAndPrintsTheFinishedOperationNeverAResource) {
  platform_->SetOperationPolls(2);
  e2e::RunResult r = Run({"create", "--parent-id", kProject, "--bucket-id", "storagebucket-e00b1",
                          "--object-prefix", "logs/2025/", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_THAT(r.out, HasSubstr("\"status\""));
  EXPECT_THAT(r.out, ::testing::EndsWith("}\n"));

  ExportLogsRequest sent = OnlyRequest<ExportLogsRequest>(kExport);
  EXPECT_EQ(sent.params().quorix_object_storage().id(), "storagebucket-e00b1");
  EXPECT_EQ(sent.params().quorix_object_storage().object_prefix(), "logs/2025/");
  // Only the export and the operation polls: nothing is fetched after the wait.
  for (const fakeplatform::RecordedCall& call : platform_->Calls()) {
    EXPECT_TRUE(call.method == kExport || call.method == "/quorix.common.v1.OperationService/Get")
        << call.method;
  }
}

TEST_F(LogExportCommandsTest, CreateRequestLevelsAndTheBucketOneof) {
  // The bucket by ID and by name at once: refused before anything is sent.
  e2e::RunResult r = Run({"create", "--parent-id", kProject, "--bucket-id", "storagebucket-e00b1",
                          "--bucket-name", "logs-bucket"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls(kExport).empty());

  // Only the project: no params at all.
  r = Run({"create", "--parent-id", kProject, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ExportLogsRequest sent = OnlyRequest<ExportLogsRequest>(kExport);
  EXPECT_FALSE(sent.has_params());

  // The generated names reach the same flags as the aliases.
  platform_->ClearCalls();
  r = Run({"create", "--parent-id", kProject, "--params-quorix-object-storage-by-name-name", "b1",
           "--bucket-parent-id", "project-e00other", "--filter", "{app=\"web\"}", "--labels",
           "app,level", "--log-format", "parquet", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<ExportLogsRequest>(kExport);
  EXPECT_EQ(sent.params().quorix_object_storage().by_name().name(), "b1");
  EXPECT_EQ(sent.params().quorix_object_storage().by_name().parent_id(), "project-e00other");
  ASSERT_TRUE(sent.params().has_log());
  EXPECT_EQ(sent.params().log().filter().match_expression(), "{app=\"web\"}");
  EXPECT_THAT(sent.params().log().export_labels(), ::testing::ElementsAre("app", "level"));
  EXPECT_EQ(sent.params().log().format(), ::quorix::logging::v1::PARQUET);
}

TEST_F(LogExportCommandsTest, OperationWaitPrintsTheOperationThoughItNamesAResource) {
  // The export service has no Get of what its operations name: the operation is the result.
  ::quorix::common::v1::Operation op;
  op.set_id("oplogexport-e00w1");
  op.set_resource_id("logexport-e00r1");
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();  // done, succeeded
  platform_->Respond("/quorix.common.v1.OperationService/Get", op);
  e2e::RunResult r = Run({"operation", "wait", "oplogexport-e00w1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"logexport-e00r1\""));
  for (const fakeplatform::RecordedCall& call : platform_->Calls())
    EXPECT_EQ(call.method, "/quorix.common.v1.OperationService/Get");
}

TEST_F(LogExportCommandsTest, GetAndCancelTakeTheOperationIdFromTheFlagOrTheArgument) {
  e2e::RunResult r = Run({"get", "--id", "oplogexport-e00x1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Run({"get", "--export-operation-id", "oplogexport-e00x1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kGetInfo);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const GetExportInfoRequest&>(*call.request).export_operation_id(),
              "oplogexport-e00x1");

  // Help lists the "id" argument, so a positional word is the operation ID, as --id is.
  platform_->ClearCalls();
  r = Run({"get", "oplogexport-e00x1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<GetExportInfoRequest>(kGetInfo).export_operation_id(), "oplogexport-e00x1");

  r = Run({"cancel", "--id", "oplogexport-e00x2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{}\n");
  EXPECT_EQ(OnlyRequest<CancelExportLogsRequest>(kCancel).export_operation_id(),
            "oplogexport-e00x2");
  platform_->ClearCalls();
  r = Run({"cancel", "oplogexport-e00x3", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<CancelExportLogsRequest>(kCancel).export_operation_id(),
            "oplogexport-e00x3");

  // The argument and the flag must agree; nothing is sent when they do not.
  platform_->ClearCalls();
  r = Run({"cancel", "oplogexport-e00x3", "--id", "oplogexport-e00x4"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  EXPECT_THAT(platform_->Calls(), IsEmpty());

  r = Run({"get", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

TEST_F(LogExportCommandsTest, ListPrintsOnePageAndItsTokenThroughEitherPath) {
  ListExportsResponse page;
  page.add_exports()->mutable_operation()->set_id("oplogexport-e00a");
  page.add_exports()->add_result_path("s3://b/logs/part-0.parquet");
  page.set_next_page_token("next-1");
  platform_->Respond(kList, page, 2);

  e2e::RunResult r = Run({"list", "--parent-id", kProject, "--page-size", "2", "--order-by",
                          "order_by_desc", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"next-1\""));
  EXPECT_THAT(r.out, HasSubstr("oplogexport-e00a"));
  ListExportsRequest sent = OnlyRequest<ListExportsRequest>(kList);
  EXPECT_EQ(sent.page_size(), 2);
  EXPECT_EQ(sent.order_by(), ::quorix::logging::v1::ORDER_BY_DESC);

  // The version level stays as an alias path; a list never follows the token.
  platform_->ClearCalls();
  r = cli_.Run({"logging", "v1", "export", "list", "--parent-id", kProject, "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("next_page_token: next-1"));
  EXPECT_EQ(platform_->Calls(kList).size(), 1u);

  // No paging modes of the generated lists here.
  r = Run({"list", "--parent-id", kProject, "--all"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(LogExportCommandsTest, HelpShowsTheAliasesInPlaceOfTheGeneratedNames) {
  e2e::RunResult r = Run({"create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* shown :
       {"--bucket-id (string)", "--bucket-name (string)", "--bucket-parent-id (string)",
        "--object-prefix (string)", "--filter (string)", "--labels (string array)",
        "--log-format (string)", "--from (timestamp", "--to (timestamp", "--async (bool)",
        "--parent-id (string) [required]"})
    EXPECT_THAT(r.out, HasSubstr(shown));
  for (const char* hidden :
       {"--params-quorix-object-storage-id (", "--params-log-filter-", "--params-log-format",
        "--params-log-export-labels", "--params-quorix-object-storage-object-prefix"})
    EXPECT_THAT(r.out, Not(HasSubstr(hidden)));
  EXPECT_THAT(r.out, Not(HasSubstr("--interactive")));

  r = Run({"get", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("--id"));
  EXPECT_THAT(r.out, Not(HasSubstr("--export-operation-id")));
}

// The export format offers every value of its enum, its zero included, although the
// schema requires the field: named, the zero is taken and sent like the others; an unknown
// name is refused with all three, and help and completion offer all three.
TEST_F(LogExportCommandsTest, LogFormatOffersEveryValueItsZeroIncluded) {
  struct Case {
    std::string flag;
    std::string value;
    ::quorix::logging::v1::LogsExportFormat want;
  } cases[] = {
      {"--log-format", "export_format_unsupported",
       ::quorix::logging::v1::EXPORT_FORMAT_UNSUPPORTED},
      {"--params-log-format", "export_format_unsupported",
       ::quorix::logging::v1::EXPORT_FORMAT_UNSUPPORTED},
      {"--log-format", "json_gzip", ::quorix::logging::v1::JSON_GZIP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " " + c.value);
    platform_->ClearCalls();
    e2e::RunResult r = Run({"create", "--parent-id", kProject, c.flag, c.value, "--async"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ExportLogsRequest sent = OnlyRequest<ExportLogsRequest>(kExport);
    // The format was given, so the log level is sent, with the format named.
    ASSERT_TRUE(sent.params().has_log());
    EXPECT_EQ(sent.params().log().format(), c.want);
  }

  platform_->ClearCalls();
  e2e::RunResult r = Run({"create", "--parent-id", kProject, "--log-format", "csv"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: export_format_unsupported|json_gzip|parquet"));
  EXPECT_THAT(platform_->Calls(), IsEmpty());

  const std::string listed = "export_format_unsupported\njson_gzip\nparquet\n";
  r = Run({"create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string values = "A value must be one of:";
  for (const char* value : {"export_format_unsupported", "json_gzip", "parquet"}) {
    values += "\n";
    for (int i = 0; i < 8; ++i) values += "\u00a0";
    values += "\u2022 " + std::string(value);
  }
  EXPECT_THAT(r.out, HasSubstr(values + "\n"));
  r = cli_.Run({"__complete", "logging", "export", "create", "--log-format", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith(listed));
}

// The old help shows the request flags under their aliases, as the default help does,
// the three formats under --log-format; its global flags go by name, as a group's do.
TEST_F(LogExportCommandsTest, OldHelpShowsTheAliasesAndSortedGlobalFlags) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Run({"create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* shown :
       {"\n          --from <value> (timestamp: ", "\n          --to <value> (timestamp: ",
        "\n          --filter <value> (string) ", "\n        --labels <value1[,value2...]> ",
        "\n        --log-format <value> (string) ", "\n          --bucket-id <value> (string) ",
        "\n            --bucket-name <value> (string) ",
        "\n            --bucket-parent-id <value> (string) ",
        "\n        --object-prefix <value> (string) ",
        "\n  --parent-id <value> (string) [required] "})
    EXPECT_THAT(r.out, HasSubstr(shown));
  EXPECT_THAT(r.out, Not(HasSubstr("--params-")));
  EXPECT_THAT(r.out, HasSubstr("A value must be one of: \n"));
  for (const char* value : {" * export_format_unsupported\n", " * json_gzip\n", " * parquet\n"})
    EXPECT_THAT(r.out, HasSubstr(value));

  r = Run({"get", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n  --id <value> (string) [required] "));
  EXPECT_THAT(r.out, Not(HasSubstr("--export-operation-id")));

  const auto global = [](const std::string& page) {
    const size_t at = page.find("\nGlobal Flags:\n");
    return at == std::string::npos ? std::string() : page.substr(at);
  };
  const std::string group = global(cli_.Run({"logging", "export", "--help"}).out);
  ASSERT_THAT(group, HasSubstr("\nGlobal Flags:\n      --auth-timeout "));
  for (const char* command : {"create", "list", "get", "cancel"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(global(Run({command, "--help"}).out), group);
  }
}

TEST_F(LogExportCommandsTest, TheGroupHoldsTheRenamedCommandsAndNoAgentManager) {
  e2e::RunResult r = cli_.Run({"logging", "export"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Export logs to a specified destination."));
  for (const char* name : {"create", "get", "list", "cancel"}) EXPECT_THAT(r.out, HasSubstr(name));
  EXPECT_THAT(r.out, Not(HasSubstr("export-logs")));
  EXPECT_THAT(r.out, Not(HasSubstr("get-export-info")));

  r = cli_.Run({"logging", "agentmanager"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown command"));
  r = cli_.Run({"logging", "export-logs"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::generated::logging::v1
