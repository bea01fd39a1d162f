// `list --all` of compute disks and of their operations in the real binary, against the
// fake platform: over pages that differ (empty pages, one page, items whose fields differ
// from page to page) every format prints exactly what the same items print as one page;
// a page that fails after others leaves standard output empty with the failure's exit
// code; the pages are asked for in order, each with the first request and the token of
// the page before, and none past a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::compute::v1::list_all_e2e {
namespace {

using ::quorix::common::v1::ListOperationsRequest;
using ::quorix::common::v1::ListOperationsResponse;
using ::quorix::compute::v1::Disk;
using ::quorix::compute::v1::DiskSpec;
using ::quorix::compute::v1::DiskStatus;
using ::quorix::compute::v1::ListDisksRequest;
using ::quorix::compute::v1::ListDisksResponse;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kOpList[] = "/quorix.common.v1.OperationService/List";
constexpr char kProject[] = "project-e00one0001";

// Disks that differ: labels on some, a status on others, each kind of source, wide and
// HTML-sensitive names, a description of two lines.
std::vector<Disk> Disks() {
  std::vector<Disk> disks;
  for (int i = 0; i < 7; ++i) {
    Disk& d = disks.emplace_back();
    d.mutable_metadata()->set_id("computedisk-e00l" + std::to_string(i));
    d.mutable_metadata()->set_parent_id(kProject);
    d.mutable_metadata()->mutable_created_at()->set_seconds(1714557600 + i);
  }
  disks[0].mutable_metadata()->set_name("data");
  (*disks[0].mutable_metadata()->mutable_labels())["env"] = "prod";
  disks[0].mutable_spec()->set_size_gibibytes(8);
  disks[1].mutable_metadata()->set_name("数据盘 <&>");
  disks[1].mutable_spec()->set_type(DiskSpec::NETWORK_HDD);
  disks[1].mutable_spec()->mutable_source_image_family()->set_image_family("ubuntu");
  disks[1].mutable_status()->set_state(DiskStatus::READY);
  disks[1].mutable_status()->add_read_only_attachments("computeinstance-e00a");
  disks[1].mutable_status()->add_read_only_attachments("computeinstance-e00b");
  disks[2].mutable_status()->set_state_description("first line\nsecond line");
  disks[3].mutable_spec()->set_source_snapshot_id("computedisksnapshot-e00s");
  (*disks[3].mutable_metadata()->mutable_labels())["team"] = "x";
  (*disks[3].mutable_metadata()->mutable_labels())["a"] = "y";
  disks[4].mutable_metadata()->set_name("a name much longer than any of the others");
  disks[4].mutable_metadata()->mutable_updated_at()->set_nanos(5000);
  disks[5].mutable_spec()->set_forbid_deletion(true);
  disks[6].mutable_metadata()->set_resource_version(12);
  return disks;
}

// The disks cut into pages of `sizes` (empty ones too), each but the last with a token.
std::vector<ListDisksResponse> Pages(const std::vector<int>& sizes) {
  const std::vector<Disk> disks = Disks();
  std::vector<ListDisksResponse> pages;
  size_t at = 0;
  for (size_t p = 0; p < sizes.size(); ++p) {
    ListDisksResponse& page = pages.emplace_back();
    for (int i = 0; i < sizes[p]; ++i) *page.add_items() = disks[at++];
    if (p + 1 < sizes.size()) page.set_next_page_token("token-" + std::to_string(p + 1));
  }
  return pages;
}

class ListAllTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"compute", "disk"}, args));
  }

  // The requests of `method` are the first one with the tokens of the pages in turn.
  template <typename Request>
  void ExpectPagesAskedInOrder(std::string_view method, size_t pages) {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method);
    ASSERT_EQ(calls.size(), pages);
    Request first = static_cast<const Request&>(*calls[0].request);
    EXPECT_EQ(first.page_token(), "");
    for (size_t i = 1; i < calls.size(); ++i) {
      Request sent = static_cast<const Request&>(*calls[i].request);
      EXPECT_EQ(sent.page_token(), "token-" + std::to_string(i));
      sent.clear_page_token();
      EXPECT_EQ(sent.SerializeAsString(), first.SerializeAsString()) << i;
    }
    platform_->ClearCalls();
  }
};

TEST_F(ListAllTest, EveryFormatPrintsWhatTheItemsPrintAsOnePage) {
  const std::vector<std::vector<int>> splits = {
      {7}, {2, 0, 1, 4}, {0, 3, 0, 0, 4}, {1, 1, 1, 1, 1, 1, 1}, {0}, {0, 0}};
  for (
      const char* format : {
          "json",
          "yaml",
          "text",
          "table",
          "table(metadata.name,status.read_only_attachments,spec.type)",
          "jsonpath={.items[*].metadata.name}",
          R"(jsonpath={range .items[*]}{.metadata.id}{"\t"}{.status.state_description}{"\n"}{end})",
          "jsonpath={.items[-2:].metadata.id}",
          "jsonpath={.items[?(@.spec.forbid_deletion)].metadata.id}",
          "jsonpath={..image_family}",
          "jsonpath={.items[*].spec.nothing}",
      }) {
    for (const std::vector<int>& sizes : splits) {
      const std::vector<ListDisksResponse> pages = Pages(sizes);
      ListDisksResponse whole;
      for (const ListDisksResponse& page : pages) whole.mutable_items()->MergeFrom(page.items());
      platform_->Respond(kList, whole);
      const e2e::RunResult one = Run({"list", "--format", format});
      platform_->ClearCalls();

      for (const ListDisksResponse& page : pages) platform_->Respond(kList, page);
      const e2e::RunResult all = Run({"list", "--all", "--format", format});
      const std::string context = std::string(format) + " pages " + ::testing::PrintToString(sizes);
      EXPECT_EQ(all.out, one.out) << context;
      EXPECT_EQ(all.exit_code, one.exit_code) << context << all.err;
      EXPECT_EQ(all.err, one.err) << context;
      ExpectPagesAskedInOrder<ListDisksRequest>(kList, pages.size());
    }
  }
}

// The list waits for its last page before it prints: a failure on the way leaves nothing
// printed and ends with the failure's code, and no page is asked for after it.
TEST_F(ListAllTest, APageThatFailsAfterOthersLeavesNothingPrinted) {
  for (const char* format : {"json", "table", "jsonpath={.items[*].metadata.id}"}) {
    const std::vector<ListDisksResponse> pages = Pages({3, 2, 2});
    platform_->Respond(kList, pages[0]);
    platform_->Respond(kList, pages[1]);
    platform_->FailWith(kList, grpc::StatusCode::PERMISSION_DENIED, "not yours");
    e2e::RunResult r = Run({"list", "--all", "--format", format});
    EXPECT_EQ(r.exit_code, 15) << format << r.err;
    EXPECT_THAT(r.err, HasSubstr("not yours")) << format;
    EXPECT_THAT(r.out, IsEmpty()) << format;
    ExpectPagesAskedInOrder<ListDisksRequest>(kList, 3);
  }
}

// Many pages of the platform's own listing, each asked for once the page before is in:
// the same text as the platform's one page of them all, for the listing as for the sizes.
// Past the pages fetched in place the next page is fetched ahead on a thread of its own
// (cli/engine/page_ahead.h): a suite of its own, which the ThreadSanitizer run takes alone.
using ListManyPagesTest = ListAllTest;

TEST_F(ListManyPagesTest, ManyPagesOfTheServicesOwnListing) {
  platform_->ServeGenerated(Disk::descriptor()->full_name(), 1234,
                            [](size_t i, google::protobuf::Message* m) {
                              Disk& d = static_cast<Disk&>(*m);
                              d.mutable_metadata()->set_id("computedisk-e00g" + std::to_string(i));
                              d.mutable_metadata()->set_parent_id(kProject);
                              if (i % 3 == 0)
                                d.mutable_metadata()->set_name("disk " + std::to_string(i));
                              if (i % 5 == 0)
                                d.mutable_spec()->set_size_gibibytes(static_cast<int64_t>(i));
                            });
  for (const char* format : {"yaml", "table"}) {
    const e2e::RunResult one = Run({"list", "--page-size", "2000", "--format", format});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    platform_->ClearCalls();
    const e2e::RunResult all = Run({"list", "--all", "--format", format});
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(all.out, one.out) << format;
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
    ASSERT_EQ(calls.size(), 13u);
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[i].request).page_token(),
                i == 0 ? "" : std::to_string(i * 100));
    }
    platform_->ClearCalls();
  }
}

ListOperationsResponse OperationPage(const std::vector<std::string>& ids, const std::string& next) {
  ListOperationsResponse page;
  for (const std::string& id : ids) {
    auto* op = page.add_operations();
    op->set_id(id);
    op->set_description("about " + id);
    op->set_resource_id("computedisk-e00d1");
  }
  page.set_next_page_token(next);
  return page;
}

// The operations of a resource, and their IDs alone, in every kind.
TEST_F(ListAllTest, OperationsPrintWhatTheyPrintAsOnePage) {
  for (bool ids_only : {false, true}) {
    for (const char* format :
         {"json", "yaml", "text", "table", "jsonpath={.operations[*].id}", "jsonpath={.ids[*]}"}) {
      std::vector<std::string> args = {"operation",         "list",     "--resource-id",
                                       "computedisk-e00d1", "--format", format};
      if (ids_only) args.push_back("--ids-only");
      platform_->Respond(kOpList, OperationPage({"op-1", "op-2", "op-3", "op-4"}, ""));
      const e2e::RunResult one = Run(args);
      platform_->ClearCalls();
      platform_->Respond(kOpList, OperationPage({"op-1", "op-2"}, "token-1"));
      platform_->Respond(kOpList, OperationPage({}, "token-2"));
      platform_->Respond(kOpList, OperationPage({"op-3", "op-4"}, ""));
      args.push_back("--all");
      const e2e::RunResult all = Run(args);
      EXPECT_EQ(all.out, one.out) << format << " ids only " << ids_only;
      EXPECT_EQ(all.exit_code, one.exit_code) << format << all.err;
      EXPECT_EQ(all.err, one.err) << format;
      ExpectPagesAskedInOrder<ListOperationsRequest>(kOpList, 3);
    }
  }
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::list_all_e2e
