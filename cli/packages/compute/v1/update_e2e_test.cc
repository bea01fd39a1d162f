// The compute v1 update commands in the real binary, against the fake platform: patch and
// full mode and the X-ResetMask header the service received, --clear-mask, labels added
// to and removed from the stored resource's, labels emptied by patch input, --diff
// confirmed and refused, "nothing to update", --async, the assistant's validate-only
// mode, and an ID given only in the input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::update_e2e {
namespace {

using ::quorix::compute::v1::Disk;
using ::quorix::compute::v1::UpdateDiskRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kUpdate[] = "/quorix.compute.v1.DiskService/Update";
constexpr char kProject[] = "project-e00one0001";
constexpr char kDisk[] = "computedisk-e00d1";

class DiskUpdateTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutDisk();
  }

  // The stored disk, labelled a=b and c=x.
  void PutDisk() {
    Disk d;
    d.mutable_metadata()->set_id(kDisk);
    d.mutable_metadata()->set_parent_id(kProject);
    d.mutable_metadata()->set_name("disk-1");
    (*d.mutable_metadata()->mutable_labels())["a"] = "b";
    (*d.mutable_metadata()->mutable_labels())["c"] = "x";
    d.mutable_spec()->set_size_gibibytes(8);
    d.mutable_spec()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD);
    platform_->Put(d);
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"compute", "disk", "update"}, args), input);
  }

  // The one Update request the platform received, and its X-ResetMask values.
  struct Sent {
    UpdateDiskRequest request;
    std::vector<std::string> masks;
  };
  Sent OnlyUpdate() {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kUpdate);
    EXPECT_EQ(calls.size(), 1u);
    Sent sent;
    if (calls.empty()) return sent;
    sent.request = static_cast<const UpdateDiskRequest&>(*calls[0].request);
    for (std::string_view v : calls[0].metadata.Get("x-resetmask")) sent.masks.emplace_back(v);
    return sent;
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = cli_.HomePath(name);
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(DiskUpdateTest, PatchModeWithANameSendsOnlyItAndAnEmptyResetMask) {
  e2e::RunResult r = Run({kDisk, "--name", "renamed", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "renamed\n");  // the updated disk, fetched after the wait
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  Sent sent = OnlyUpdate();
  EXPECT_EQ(sent.request.metadata().id(), kDisk);
  EXPECT_EQ(sent.request.metadata().name(), "renamed");
  EXPECT_FALSE(sent.request.has_spec());
  EXPECT_THAT(sent.masks, ElementsAre(""));
  // No current-resource fetch: only the one after the wait.
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
}

TEST_F(DiskUpdateTest, FlagsAtTheirDefaultsAndClearMaskPathsJoinTheResetMask) {
  e2e::RunResult r =
      Run({kDisk, "--name=", "--forbid-deletion=false", "--size-gibibytes", "10", "--clear-mask",
           "metadata.resource_version", "--clear-mask", "spec.block_size_bytes", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Sent sent = OnlyUpdate();
  EXPECT_EQ(sent.request.spec().size_gibibytes(), 10);  // a value, not a reset
  EXPECT_FALSE(sent.request.spec().forbid_deletion());
  EXPECT_THAT(
      sent.masks,
      ElementsAre("metadata.(name,resource_version),spec.(block_size_bytes,forbid_deletion)"));

  platform_->ClearCalls();
  r = Run({kDisk, "--clear-mask", ""});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("parse --clear-mask: mask path #1 is empty"));
  r = Run({kDisk, "--clear-mask", "spec.size_bytes", "--clear-mask", " "});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("mask path #2 is empty"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// Patch input that empties the labels names them in the mask, beside what else it names,
// so the service clears them; the request itself carries none.
TEST_F(DiskUpdateTest, PatchInputThatEmptiesTheLabelsClearsThem) {
  struct Case {
    std::string input;
    std::string mask;
  };
  const Case cases[] = {
      {R"({"metadata":{"labels":{}}})", "metadata.labels"},
      {R"({"metadata":{"labels":{}},"spec":{"size_gibibytes":3}})",
       "metadata.labels,spec.size_gibibytes"},
      {"metadata:\n  labels: {}\n", "metadata.labels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    platform_->ClearCalls();
    e2e::RunResult r = Run({kDisk, c.input, "--patch", "--async"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Sent sent = OnlyUpdate();
    EXPECT_EQ(sent.request.metadata().id(), kDisk);
    EXPECT_THAT(sent.request.metadata().labels(), IsEmpty());
    EXPECT_THAT(sent.masks, ElementsAre(c.mask));
  }
}

TEST_F(DiskUpdateTest, InputDataMeansFullModeUnlessPatchIsAsked) {
  const std::string file =
      WriteFile("disk.yaml", std::string("metadata:\n  id: ") + kDisk +
                                 "\n  name: from-file\nspec:\n  size_gibibytes: 20\n");
  // Full: the command adds no mask; the client's mask names what the request leaves
  // unset, immutable fields excepted.
  e2e::RunResult r = Run({"--file", file, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Sent sent = OnlyUpdate();
  EXPECT_EQ(sent.request.metadata().name(), "from-file");
  ASSERT_EQ(sent.masks.size(), 1u);
  EXPECT_THAT(sent.masks[0], HasSubstr("forbid_deletion"));
  EXPECT_THAT(sent.masks[0], HasSubstr("labels"));
  EXPECT_THAT(sent.masks[0], Not(HasSubstr("block_size_bytes")));
  EXPECT_THAT(sent.masks[0], Not(HasSubstr("size_gibibytes")));

  // Patch: every leaf path of the document and the flags' resets.
  platform_->ClearCalls();
  r = Run({"--file", file, "--patch", "--forbid-deletion=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(OnlyUpdate().masks,
              ElementsAre("metadata.(id,name),spec.(forbid_deletion,size_gibibytes)"));

  // --full given false with input data is patch mode too.
  platform_->ClearCalls();
  r = Run({"--file", file, "--full=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(OnlyUpdate().masks, ElementsAre("metadata.(id,name),spec.size_gibibytes"));
}

TEST_F(DiskUpdateTest, PatchAndFullGivenAlikeFailBeforeAnyCall) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {kDisk, "--patch", "--full"}, {kDisk, "--patch=false", "--full=false"}}) {
    e2e::RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 3) << args[1];
    EXPECT_THAT(r.err, HasSubstr("please use '--patch=true' to update only set fields or "
                                 "'--full=true' for a complete resource update"));
  }
  e2e::RunResult r = Run({kDisk, "--id", "computedisk-e00d2", "--name", "x"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  r = Run({kDisk, "--size-bytes", "1", "--size-gibibytes", "1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DiskUpdateTest, LabelsChangeRelativeToTheStoredDisk) {
  struct Case {
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<std::string> masks;
  };
  const std::vector<Case> cases = {
      {{"--labels-add", "c=d"}, {{"a", "b"}, {"c", "d"}}, {""}},
      {{"--labels-add", "e=f,g=h"}, {{"a", "b"}, {"c", "x"}, {"e", "f"}, {"g", "h"}}, {""}},
      {{"--labels-remove", "a"}, {{"c", "x"}}, {"metadata.labels"}},
      {{"--labels-remove", "a,c"}, {}, {"metadata.labels"}},
      {{"--labels-remove", "zzz"}, {{"a", "b"}, {"c", "x"}}, {"metadata.labels"}},
      {{"--labels-add", "a=new", "--labels-remove", "a"}, {{"c", "x"}}, {"metadata.labels"}},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    PutDisk();
    std::vector<std::string> args = {kDisk, "--async"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    e2e::RunResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << c.flags[0] << r.err;
    Sent sent = OnlyUpdate();
    std::vector<std::pair<std::string, std::string>> got(sent.request.metadata().labels().begin(),
                                                         sent.request.metadata().labels().end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.labels) << c.flags[0] << " " << c.flags[1];
    EXPECT_EQ(sent.masks, c.masks) << c.flags[1];
    ASSERT_EQ(platform_->Calls(kGet).size(), 1u);  // the current disk, once
    EXPECT_EQ(static_cast<const ::quorix::compute::v1::GetDiskRequest&>(
                  *platform_->Calls(kGet)[0].request)
                  .id(),
              kDisk);
  }
}

TEST_F(DiskUpdateTest, LabelsCannotBeCombinedWithTheRelativeFlags) {
  e2e::RunResult r = Run({kDisk, "--labels", "x=y", "--labels-add", "a=b"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("if any flags in the group [labels labels-add] are set none of the "
                               "others can be; [labels labels-add] were all set"));
  r = Run({kDisk, "--labels", "x=y", "--labels-remove", "a"});
  EXPECT_THAT(r.err, HasSubstr("[labels labels-remove]"));
  r = Run({kDisk, "--labels-add", "team"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("team must be formatted as key=value"));
  EXPECT_TRUE(platform_->Calls().empty());

  // A resource that does not exist: the fetch fails as an auxiliary call, nothing is sent.
  r = Run({"computedisk-e00missing", "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 53) << r.err;  // NOT_FOUND raised by 40: an auxiliary call
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

TEST_F(DiskUpdateTest, DiffShowsTheChangeAndAsks) {
  // Confirmed: one fetch serves the labels and the diff.
  e2e::RunResult r = Run({kDisk, "--labels-add", "c=d", "--diff", "--async"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:\n"));
  EXPECT_THAT(r.out, HasSubstr("-    c: x\n"));
  EXPECT_THAT(r.out, HasSubstr("+    c: d\n"));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [y/N]"));
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
  EXPECT_EQ(platform_->Calls(kUpdate).size(), 1u);

  // The change is shown in the run's format.
  r = Run({kDisk, "--labels-add", "c=e", "--diff", "--async", "--format", "json"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("     \"labels\": {\n       \"a\": \"b\",\n-      \"c\": \"d\"\n"
                               "+      \"c\": \"e\"\n     }\n"));

  // Refused by an empty answer, by "no" and by the end of input: nothing is sent.
  for (std::string_view answer : {"\n", "no\n", ""}) {
    platform_->ClearCalls();
    r = Run({kDisk, "--name", "other", "--diff"}, answer);
    EXPECT_EQ(r.exit_code, 6) << answer;
    EXPECT_THAT(r.err, HasSubstr("update cancelled"));
    EXPECT_TRUE(platform_->Calls(kUpdate).empty());
  }

  // Another answer is asked again.
  platform_->ClearCalls();
  r = Run({kDisk, "--name", "other", "--diff", "--async"}, "maybe\nyes\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Please choose one of: y, yes, n, no."));
  EXPECT_EQ(platform_->Calls(kUpdate).size(), 1u);
}

TEST_F(DiskUpdateTest, DiffOfNoChangeFailsAndWithoutAnIdAsksNothing) {
  e2e::RunResult r = Run({kDisk, "--name", "disk-1", "--diff"}, "y\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());

  // Neither flags nor input give an ID: no diff, no question, the update goes out (and
  // the service refuses it).
  platform_->ClearCalls();
  r = Run({"--name", "x", "--diff"});
  EXPECT_THAT(r.out, Not(HasSubstr("Examine")));
  EXPECT_TRUE(platform_->Calls(kGet).empty());
  EXPECT_EQ(platform_->Calls(kUpdate).size(), 1u);
}

TEST_F(DiskUpdateTest, AnIdGivenOnlyInTheInputServesTheCurrentResourceFetch) {
  const std::string doc = std::string(R"({"metadata": {"id": ")") + kDisk + R"("}})";
  e2e::RunResult r = Run({doc, "--labels-remove", "a", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kGet).size(), 1u);
  EXPECT_EQ(
      static_cast<const ::quorix::compute::v1::GetDiskRequest&>(*platform_->Calls(kGet)[0].request)
          .id(),
      kDisk);
  Sent sent = OnlyUpdate();
  EXPECT_EQ(sent.request.metadata().id(), kDisk);
  EXPECT_THAT(sent.request.metadata().labels(), UnorderedElementsAre(Pair("c", "x")));

  platform_->ClearCalls();
  const std::string file =
      WriteFile("id.yaml", std::string("metadata:\n  id: ") + kDisk + "\n  name: from-file\n");
  r = Run({"--file", file, "--diff", "--async"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("+  name: from-file\n"));
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
}

TEST_F(DiskUpdateTest, AsyncPrintsTheBareOperationId) {
  e2e::RunResult r = Run({kDisk, "--name", "n", "--async", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n{]+\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_NE(platform_->Operation(r.out.substr(0, r.out.size() - 1)), nullptr);
  EXPECT_TRUE(platform_->Calls(kGet).empty());
}

TEST_F(DiskUpdateTest, DebugRecordsCarryTheModeAndTheResetMask) {
  e2e::RunResult r = Run({kDisk, "--name=", "--async", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Reset mask added"));
  EXPECT_THAT(r.err, HasSubstr("Mask<metadata.name>"));
  EXPECT_THAT(r.err, HasSubstr("mode=patch"));
}

TEST_F(DiskUpdateTest, ValidateOnlyChecksTheRequestAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // The labels and the diff would fetch the disk: in a dry run nothing is called.
  e2e::RunResult r = Run({kDisk, "--parent-id", kProject, "--labels-add", "k=v", "--diff"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Run({kDisk, "--name", "x"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::update_e2e
