// The IAM v1 group, group-membership and invitation commands in the real binary, against
// the fake platform: a membership made with --revoke-after-hours and its one-call lists,
// the group list over every page, an invitation made with --expires-in and sent again by
// resend, and the invitation's e-mail and filter kept out of every debug log and error
// report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/iam/v1/group.pb.h"
#include "quorix/iam/v1/group_membership.pb.h"
#include "quorix/iam/v1/group_membership_service.pb.h"
#include "quorix/iam/v1/group_service.pb.h"
#include "quorix/iam/v1/invitation.pb.h"
#include "quorix/iam/v1/invitation_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::iam::v1::groups_e2e {
namespace {

namespace pb = ::quorix::iam::v1;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00iam0003";
constexpr char kGroup[] = "group-e00g1";
constexpr char kMemberships[] = "/quorix.iam.v1.GroupMembershipService/";
constexpr char kGroups[] = "/quorix.iam.v1.GroupService/";
constexpr char kInvitations[] = "/quorix.iam.v1.InvitationService/";
constexpr char kEmail[] = "alice.secret@example.com";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

class GroupsAndInvitationsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"iam"}, args));
  }

  // The ID of the invitation a create made.
  std::string CreateInvitation(const std::vector<std::string>& flags) {
    e2e::RunResult r =
        Run(e2e::Words({"invitation", "create", "--format", "jsonpath={.metadata.id}"}, flags));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
  }
};

TEST_F(GroupsAndInvitationsTest, MembershipCreateSendsRevokeAfterHoursAndPrintsTheMembership) {
  e2e::RunResult r =
      Run({"group-membership", "create", "--parent-id", kGroup, "--member-id",
           "serviceaccount-e00sa1", "--revoke-after-hours", "36", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateGroupMembershipRequest>(Method(kMemberships, "Create"));
  EXPECT_EQ(sent.revoke_after_hours(), 36);
  EXPECT_EQ(sent.metadata().parent_id(), kGroup);
  EXPECT_EQ(sent.spec().member_id(), "serviceaccount-e00sa1");
  // The membership read after the operation, not the operation.
  EXPECT_THAT(r.out, HasSubstr("\"member_id\": \"serviceaccount-e00sa1\"")) << r.out;
  EXPECT_EQ(platform_->Calls(Method(kMemberships, "Get")).size(), 1u);

  // Without any flag of its own the request carries no metadata from the flags; the
  // client fills the parent from the profile.
  platform_->ClearCalls();
  r = Run({"group-membership", "create", "--revoke-after-hours", "2", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreateGroupMembershipRequest>(Method(kMemberships, "Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_FALSE(sent.has_spec());
}

TEST_F(GroupsAndInvitationsTest, MembershipListsMakeOneCallEach) {
  struct Row {
    const char* command;
    const char* method;
    const char* id_flag;
  };
  const Row rows[] = {
      {"list-members", "ListMembers", "--parent-id"},
      {"list-members-with-attributes", "ListMembersWithAttributes", "--parent-id"},
      {"list-member-of", "ListMemberOf", "--subject-id"},
  };
  for (const Row& row : rows) {
    platform_->ClearCalls();
    e2e::RunResult r = Run({"group-membership", row.command, row.id_flag, kGroup, "--page-token",
                            "1", "--filter", "x", "--format", "json"});
    ASSERT_EQ(r.exit_code, 0) << row.command << ": " << r.err;
    std::vector<fakeplatform::RecordedCall> calls =
        platform_->Calls(Method(kMemberships, row.method));
    ASSERT_EQ(calls.size(), 1u) << row.command;
    const google::protobuf::Message& request = *calls[0].request;
    const auto* d = request.GetDescriptor();
    const auto* r2 = request.GetReflection();
    EXPECT_EQ(r2->GetString(request, d->FindFieldByName("page_token")), "1");
    EXPECT_EQ(r2->GetInt64(request, d->FindFieldByName("page_size")), 0);
    EXPECT_EQ(r2->GetString(request, d->FindFieldByName("filter")), "x");

    r = Run({"group-membership", row.command, "--all"});
    EXPECT_EQ(r.exit_code, 2) << row.command;
  }
  auto sent = OnlyRequest<pb::ListMemberOfRequest>(Method(kMemberships, "ListMemberOf"));
  EXPECT_EQ(sent.subject_id(), kGroup);
}

TEST_F(GroupsAndInvitationsTest, GroupListAllFollowsEveryPageWithTheServicesPageSize) {
  // Two items a page, whatever the command asks.
  platform_->Handle(Method(kGroups, "List"), [](const fakeplatform::RecordedCall& call,
                                                google::protobuf::Message* response) {
    const auto& req = static_cast<const pb::ListGroupsRequest&>(*call.request);
    auto* page = static_cast<pb::ListGroupsResponse*>(response);
    const int offset = req.page_token().empty() ? 0 : std::stoi(req.page_token());
    for (int i = offset; i < std::min(offset + 2, 5); ++i)
      page->add_items()->mutable_metadata()->set_id("group-e00g" + std::to_string(i + 10));
    if (offset + 2 < 5) page->set_next_page_token(std::to_string(offset + 2));
    return grpc::Status::OK;
  });
  e2e::RunResult r = Run({"group", "list", "--all", "--page-size", "5", "--format",
                          "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("group-e00g10 group-e00g11 group-e00g12 group-e00g13 group-e00g14"));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(kGroups, "List"));
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& call : calls) {
    const auto& req = static_cast<const pb::ListGroupsRequest&>(*call.request);
    EXPECT_EQ(req.page_size(), 0);
    EXPECT_EQ(req.parent_id(), kProject) << "filled from the profile";
  }
}

TEST_F(GroupsAndInvitationsTest, InvitationCreateCarriesItsLifetimeAndResendSendsItAgain) {
  const std::string id = CreateInvitation({"--email", kEmail, "--expires-in", "36h", "--no-send"});
  ASSERT_FALSE(id.empty());
  auto sent = OnlyRequest<pb::CreateInvitationRequest>(Method(kInvitations, "Create"));
  EXPECT_EQ(sent.expires_in().seconds(), 36 * 3600);
  EXPECT_EQ(sent.expires_in().nanos(), 0);
  EXPECT_TRUE(sent.no_send());
  EXPECT_EQ(sent.spec().email(), kEmail);
  EXPECT_FALSE(sent.has_metadata() && !sent.metadata().name().empty());
  EXPECT_EQ(sent.metadata().parent_id(), kProject) << "filled by the client";

  // Without --expires-in the service's default applies: the field stays unset.
  platform_->ClearCalls();
  ASSERT_FALSE(CreateInvitation({"--description", "no contact yet"}).empty());
  sent = OnlyRequest<pb::CreateInvitationRequest>(Method(kInvitations, "Create"));
  EXPECT_FALSE(sent.has_expires_in());
  EXPECT_FALSE(sent.spec().has_email());
  EXPECT_EQ(sent.spec().description(), "no contact yet");

  platform_->ClearCalls();
  e2e::RunResult r = Run({"invitation", "resend", id, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ResendInvitationRequest>(Method(kInvitations, "Resend")).id(), id);
  EXPECT_EQ(OnlyRequest<pb::GetInvitationRequest>(Method(kInvitations, "Get")).id(), id);
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"" + id + "\"")) << r.out;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));

  // --async: the operation's ID alone, nothing waited for or read.
  platform_->ClearCalls();
  r = Run({"invitation", "resend", "--id", id, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("operation-e00fake[0-9]+\n"));
  EXPECT_TRUE(platform_->Calls(Method(kInvitations, "Get")).empty());

  // Bad durations are bad input, before any call.
  platform_->ClearCalls();
  r = Run({"invitation", "create", "--email", kEmail, "--expires-in", "36 hours"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(GroupsAndInvitationsTest, EmailsAndFiltersStayOutOfDebugLogsAndErrorReports) {
  // Printed output shows the invitation as it is; the debug log never shows the address.
  e2e::RunResult r =
      Run({"invitation", "create", "--email", kEmail, "--debug", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(kEmail));
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr(kEmail)));

  // The merge of input and flags is logged sanitised too, on both sides.
  const std::string file = cli_.HomePath("invitation.yaml");
  std::ofstream(file) << "spec:\n  email: " << kEmail << "\n  description: from a file\n";
  r = Run({"invitation", "create", "--file", file, "--name", "alice", "--debug", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Merge the request from input with flags"));
  EXPECT_THAT(r.err, Not(HasSubstr(kEmail)));

  const std::string filter = "spec.email = \"" + std::string(kEmail) + "\"";
  r = Run({"invitation", "list", "--filter", filter, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, Not(HasSubstr(kEmail)));
  EXPECT_EQ(OnlyRequest<pb::ListInvitationsRequest>(Method(kInvitations, "List")).filter(), filter)
      << "the service gets the filter itself";

  // An update with --diff shows the change to the user; its logs stay masked.
  pb::Invitation stored;
  stored.mutable_metadata()->set_id("invitation-e00i1");
  stored.mutable_metadata()->set_parent_id(kProject);
  stored.mutable_spec()->set_email("old.secret@example.com");
  platform_->Put(stored);
  r = Run({"invitation", "update", "invitation-e00i1", "--email", kEmail, "--debug", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr(kEmail)));

  // A refused call reports the service's error, never the request.
  platform_->FailWith(Method(kInvitations, "Create"), grpc::StatusCode::INVALID_ARGUMENT,
                      "the address is not allowed");
  r = Run({"invitation", "create", "--email", kEmail, "--debug"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the address is not allowed"));
  EXPECT_THAT(r.err, Not(HasSubstr(kEmail)));

  // So does input the reader refuses, whatever it holds.
  for (const std::string& input :
       {std::string(R"({"spec":{"email":{"address":")") + kEmail + R"("}}})",
        std::string(R"({"spec":{"email":[")") + kEmail + R"("]}})",
        std::string("spec:\n  email: [") + kEmail + "]\n",
        std::string("spec:\n  email:\n    nested: ") + kEmail + "\n"}) {
    r = Run({"invitation", "create", input, "--debug"});
    EXPECT_EQ(r.exit_code, 2) << input << ": " << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr(kEmail))) << input;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1::groups_e2e
