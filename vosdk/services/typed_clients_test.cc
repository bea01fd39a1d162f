// The generated typed clients over the real SDK, against the fake platform over TLS: the
// marks (parent filled, reset-mask header, operation wrapped), Filter across pages,
// operations and the interceptor chain seen end to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v2/project.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/conn/overrides.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/credentials.h"
#include "vosdk/operations/wait_options.h"
#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"
#include "vosdk/sdk.h"
#include "vosdk/serviceerror/service_error.h"
#include "vosdk/services/quorix/iam/v1/services.h"
#include "vosdk/services/quorix/iam/v2/services.h"

namespace vosdk::services {
namespace {

using ::quorix::IsErrorKind;
using ::quorix::IsErrorWithMessage;
using ::quorix::IsOk;
using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::quorix::fakeplatform::OperationOutcome;
using ::quorix::fakeplatform::RecordedCall;
using ::quorix::fakeplatform::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;
namespace v2 = ::quorix::iam::v2;

constexpr char kParent[] = "project-e00parent01";
constexpr char kTenant[] = "tenant-e00tenant01";
constexpr char kList[] = "/quorix.iam.v2.ProjectService/List";
constexpr char kCreate[] = "/quorix.iam.v2.ProjectService/Create";
constexpr char kGet[] = "/quorix.iam.v2.ProjectService/Get";
constexpr char kUpdate[] = "/quorix.iam.v2.ProjectService/Update";
constexpr char kGetOperation[] = "/quorix.common.v1.OperationService/Get";

v2::Project MakeProject(const std::string& id, const std::string& parent) {
  v2::Project p;
  p.mutable_metadata()->set_id(id);
  p.mutable_metadata()->set_parent_id(parent);
  p.mutable_metadata()->set_name(id);
  return p;
}

template <typename T>
const T& Sent(const RecordedCall& call) {
  return static_cast<const T&>(*call.request);
}

class TypedClientCallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
  }

  // An SDK that sends every service to the fake platform (or as `resolvers` say first).
  std::shared_ptr<vosdk::SDK> NewSDK(
      std::string parent = kParent, std::string tenant = kTenant, std::vector<Option> extra = {},
      std::vector<std::shared_ptr<const conn::Resolver>> resolvers = {}) {
    std::vector<Option> options = {WithResolvers(std::move(resolvers)),
                                   WithParentID(std::move(parent)),
                                   WithTenantID(std::move(tenant))};
    options.insert(options.end(), extra.begin(), extra.end());
    auto sdk = NewPlatformSDK(*platform_, /*tokens=*/{}, std::move(options));
    EXPECT_THAT(sdk, IsOk());
    return sdk ? *sdk : nullptr;
  }

  std::unique_ptr<FakePlatform> platform_;
  conn::CallContext ctx_;
};

TEST_F(TypedClientCallTest, ParentIDFillOfList) {
  struct Case {
    const char* profile_parent;
    const char* profile_tenant;
    const char* request_parent;
    const char* sent;
  } cases[] = {
      {kParent, kTenant, "", kParent},    // the parent ID wins
      {"garbage", kTenant, "", kTenant},  // a malformed parent ID is skipped
      {"", kTenant, "", kTenant},
      {"", "", "", ""},                              // nothing qualifies: sent empty
      {kParent, kTenant, "not an id", "not an id"},  // the caller's own value is kept
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    auto projects = iam::v2::Services(NewSDK(c.profile_parent, c.profile_tenant)).Project();
    v2::ListProjectsRequest request;
    request.set_parent_id(c.request_parent);
    ASSERT_THAT(projects->List(ctx_, request, {}), IsOk());
    EXPECT_EQ(request.parent_id(), c.sent) << "the caller's request holds the fill";
    ASSERT_THAT(platform_->Calls(kList), SizeIs(1));
    EXPECT_EQ(Sent<v2::ListProjectsRequest>(platform_->Calls(kList)[0]).parent_id(), c.sent);
  }
}

TEST_F(TypedClientCallTest, MethodsWithoutTheMarkFillNothing) {
  auto sdk = NewSDK();
  ::quorix::iam::v1::ListGroupMembershipsRequest members;
  ASSERT_THAT(iam::v1::Services(sdk).GroupMembership()->ListMembers(ctx_, members, {}), IsOk());
  EXPECT_EQ(Sent<::quorix::iam::v1::ListGroupMembershipsRequest>(
                platform_->Calls("/quorix.iam.v1.GroupMembershipService/ListMembers")[0])
                .parent_id(),
            "");
  v2::ListAccessKeysByAccountRequest by_account;
  ASSERT_THAT(iam::v2::Services(sdk).AccessKey()->ListByAccount(ctx_, by_account, {}), IsOk());
  v2::GetTenantByNameRequest tenant_by_name;
  tenant_by_name.set_name("t");
  platform_->Respond("/quorix.iam.v2.TenantService/GetByName", v2::Tenant());
  ASSERT_THAT(iam::v2::Services(sdk).Tenant()->GetByName(ctx_, tenant_by_name, {}), IsOk());
  EXPECT_EQ(tenant_by_name.parent_id(), kParent) << "GetByName of tenants fills (P)";
}

TEST_F(TypedClientCallTest, MetadataParentIDFillOfCreate) {
  struct Case {
    const char* profile_parent;
    const char* profile_tenant;
    bool with_metadata;
    const char* request_parent;
    std::optional<std::string> sent;  // metadata.parent_id, or no metadata at all
  } cases[] = {
      {kParent, kTenant, false, "", kParent},
      {"", kTenant, false, "", kTenant},
      {"garbage", "", false, "", std::nullopt},  // no metadata made
      {kParent, kTenant, true, "", kParent},
      {kParent, kTenant, true, "tenant-e00mine0001", "tenant-e00mine0001"},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    auto projects = iam::v2::Services(NewSDK(c.profile_parent, c.profile_tenant)).Project();
    v2::CreateProjectRequest request;
    if (c.with_metadata) request.mutable_metadata()->set_parent_id(c.request_parent);
    auto op = projects->Create(ctx_, request, {});
    ASSERT_THAT(op, IsOk());
    EXPECT_THAT((*op)->ID(), StartsWith("operation-"));
    const auto& sent = Sent<v2::CreateProjectRequest>(platform_->Calls(kCreate)[0]);
    EXPECT_EQ(sent.has_metadata(), c.sent.has_value());
    EXPECT_EQ(request.has_metadata(), c.sent.has_value());
    if (c.sent) {
      EXPECT_EQ(sent.metadata().parent_id(), *c.sent);
      EXPECT_EQ(request.metadata().parent_id(), *c.sent);
    }
  }
}

TEST_F(TypedClientCallTest, IssueFillsMetadataAndAnswersPlainly) {
  auto keys = iam::v1::Services(NewSDK("", kTenant)).StaticKey();
  ::quorix::iam::v1::IssueStaticKeyRequest request;
  ::quorix::iam::v1::IssueStaticKeyResponse canned;
  canned.set_token("secret-token");
  platform_->Respond("/quorix.iam.v1.StaticKeyService/Issue", canned);
  auto response = keys->Issue(ctx_, request, {});
  ASSERT_THAT(response, IsOk());
  EXPECT_EQ(response->token(), "secret-token");
  EXPECT_EQ(request.metadata().parent_id(), kTenant);
}

TEST_F(TypedClientCallTest, TheFillStaysWhenTheCallFails) {
  platform_->FailWith(kList, grpc::StatusCode::FAILED_PRECONDITION, "no");
  v2::ListProjectsRequest request;
  EXPECT_THAT(iam::v2::Services(NewSDK()).Project()->List(ctx_, request, {}),
              IsErrorWithMessage(HasSubstr("code = FailedPrecondition desc = no")));
  EXPECT_EQ(request.parent_id(), kParent);
}

TEST_F(TypedClientCallTest, UpdateSendsTheResetMaskOfItsRequest) {
  platform_->Put(MakeProject("project-e00one0001", kTenant));
  auto projects = iam::v2::Services(NewSDK()).Project();
  v2::UpdateProjectRequest request;
  request.mutable_metadata()->set_id("project-e00one0001");
  request.mutable_spec()->set_region("eu-north1");
  ASSERT_THAT(projects->Update(ctx_, request, {}), IsOk());
  auto expected = fieldmask::grpcheader::AddMessageResetMaskToOutgoingContext({}, request);
  ASSERT_THAT(expected, IsOk());
  ASSERT_THAT(*expected, SizeIs(1));
  std::vector<RecordedCall> calls = platform_->Calls(kUpdate);
  ASSERT_THAT(calls, SizeIs(1));
  EXPECT_THAT(calls[0].metadata.Get("x-resetmask"), ElementsAre(expected->begin()->second));
  EXPECT_THAT(expected->begin()->second, HasSubstr("metadata."))
      << "empty metadata fields are reset";
}

TEST_F(TypedClientCallTest, UpdateKeepsTheCallersOwnResetMaskAndOtherHeaders) {
  platform_->Put(MakeProject("project-e00one0001", kTenant));
  auto projects = iam::v2::Services(NewSDK()).Project();
  v2::UpdateProjectRequest request;
  request.mutable_metadata()->set_id("project-e00one0001");
  conn::CallContext ctx =
      ctx_.WithOutgoing(conn::Metadata{{"X-ResetMask", "spec.region"}, {"x-trace", "t1"}});
  ASSERT_THAT(projects->Update(ctx, request, {}), IsOk());
  const RecordedCall call = platform_->Calls(kUpdate).at(0);
  EXPECT_THAT(call.metadata.Get("x-resetmask"), ElementsAre("spec.region"));
  EXPECT_THAT(call.metadata.Get("x-trace"), ElementsAre("t1"));
}

TEST_F(TypedClientCallTest, OperationIsWrappedAndPolledOnTheSameConnection) {
  platform_->SetOperationPolls(2);
  auto projects = iam::v2::Services(NewSDK()).Project();
  v2::CreateProjectRequest request;
  request.mutable_metadata()->set_name("alpha");
  auto op = projects->Create(ctx_, request, {});
  ASSERT_THAT(op, IsOk());
  EXPECT_FALSE((*op)->Done());
  EXPECT_TRUE(platform_->Find<v2::Project>((*op)->ResourceID()));
  EXPECT_THAT((*op)->Wait(ctx_, {operations::WithPollInterval(std::chrono::milliseconds(5))}),
              IsOk());
  EXPECT_TRUE((*op)->Successful());
  std::vector<RecordedCall> polls = platform_->Calls(kGetOperation);
  ASSERT_THAT(polls, SizeIs(2));
  EXPECT_EQ(polls[0].peer, platform_->Calls(kCreate)[0].peer) << "one pooled connection";
  EXPECT_EQ(Sent<::quorix::common::v1::GetOperationRequest>(polls[0]).id(), (*op)->ID());
}

TEST_F(TypedClientCallTest, AnOperationOutlivesItsClientAndTheCallersSDK) {
  client::OperationPtr op;
  {
    auto projects = iam::v2::Services(NewSDK()).Project();
    v2::CreateProjectRequest request;
    auto created = projects->Create(ctx_, request, {});
    ASSERT_THAT(created, IsOk());
    op = *created;
  }  // the SDK's last other holder is gone; its pool would close with it
  EXPECT_THAT(op->Wait(ctx_, {operations::WithPollInterval(std::chrono::milliseconds(5))}), IsOk());
  EXPECT_TRUE(op->Successful());
}

TEST_F(TypedClientCallTest, FailedOperationWaitsToItsErrorText) {
  ::quorix::common::v1::ServiceError error;
  error.set_service("cpl.iam");
  error.set_code("QuotaFailure");
  error.mutable_quota_failure()->add_violations()->set_quota("projects");
  struct Case {
    bool with_detail;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    OperationOutcome outcome;
    outcome.code = grpc::StatusCode::FAILED_PRECONDITION;
    outcome.message = "no quota left";
    if (c.with_detail) outcome.details.emplace_back().PackFrom(error);
    platform_->ScriptOperation(kCreate, outcome, /*polls=*/1);
    v2::CreateProjectRequest request;
    auto op = iam::v2::Services(NewSDK()).Project()->Create(ctx_, request, {});
    ASSERT_THAT(op, IsOk());
    quorix::Status done =
        (*op)->Wait(ctx_, {operations::WithPollInterval(std::chrono::milliseconds(5))});
    std::string head = "operation failed [id=" + (*op)->ID() + ", code=9]: no quota left";
    if (c.with_detail) {
      EXPECT_THAT(done, IsErrorWithMessage(StartsWith(head + "\n")));
      EXPECT_THAT(done, IsErrorWithMessage(HasSubstr("caused by service error:")));
      EXPECT_THAT(done, IsErrorKind<serviceerror::Error>());
    } else {
      EXPECT_THAT(done, IsErrorWithMessage(head));
    }
    EXPECT_THAT(done, IsErrorKind<operations::Error>());
  }
}

TEST_F(TypedClientCallTest, AnInvalidOperationIsRefusedAfterTheCall) {
  ::quorix::common::v1::Operation bad;
  bad.mutable_created_at()->set_seconds(1700000000);
  platform_->Respond(kCreate, bad);
  v2::CreateProjectRequest request;
  EXPECT_THAT(iam::v2::Services(NewSDK()).Project()->Create(ctx_, request, {}),
              IsErrorWithMessage("id: empty operation ID"));
}

TEST_F(TypedClientCallTest, OperationsAreReadAtTheAddressOfTheClientsService) {
  auto other = FakePlatform::Start({});
  ASSERT_TRUE(other);
  auto sdk = NewSDK(kParent, kTenant, {},
                    {conn::NewBasicResolver("quorix.iam.v2.AccessKeyService", other->address())});
  v2::CreateProjectRequest create;
  auto op = iam::v2::Services(sdk).Project()->Create(ctx_, create, {});
  ASSERT_THAT(op, IsOk());

  ::quorix::common::v1::GetOperationRequest get;
  get.set_id((*op)->ID());
  EXPECT_THAT(iam::v2::Services(sdk).AccessKey()->GetOperation(ctx_, get, {}),
              IsErrorWithMessage(HasSubstr("NotFound")));
  EXPECT_THAT(other->Calls(kGetOperation), SizeIs(1));
  auto found = iam::v2::Services(sdk).Project()->GetOperation(ctx_, get, {});
  ASSERT_THAT(found, IsOk());
  EXPECT_EQ((*found)->ID(), (*op)->ID());

  ::quorix::common::v1::ListOperationsRequest list;
  list.set_resource_id((*op)->ResourceID());
  auto listed = iam::v2::Services(sdk).Project()->ListOperations(ctx_, list, {});
  ASSERT_THAT(listed, IsOk());
  ASSERT_THAT(listed->operations(), SizeIs(1));
  EXPECT_EQ(listed->operations(0).id(), (*op)->ID());
  EXPECT_THAT(other->Calls("/quorix.common.v1.OperationService/List"), SizeIs(0));
}

class ClientFilterTest : public TypedClientCallTest {
 protected:
  void SetUp() override {
    TypedClientCallTest::SetUp();
    for (int i = 0; i < 5; ++i)
      platform_->Put(MakeProject("project-e00item" + std::to_string(i), kParent));
    request_.set_page_size(2);
    projects_ = iam::v2::Services(NewSDK()).Project();
  }

  // Runs `sequence`, stopping after `stop_after` items; the items, then "error: …".
  std::vector<std::string> Run(const client::FilterSequence<v2::Project>& sequence,
                               int stop_after = 1000) {
    std::vector<std::string> seen;
    sequence.Run([&](const v2::Project* item, const quorix::Error* err) {
      seen.push_back(err ? "error: " + err->Message() : item->metadata().id());
      return static_cast<int>(seen.size()) < stop_after;
    });
    return seen;
  }

  std::vector<std::string> SentTokens() {
    std::vector<std::string> out;
    for (const RecordedCall& c : platform_->Calls(kList)) {
      out.push_back(Sent<v2::ListProjectsRequest>(c).page_token());
    }
    return out;
  }

  v2::ListProjectsRequest request_;
  std::unique_ptr<iam::v2::ProjectService> projects_;
};

TEST_F(ClientFilterTest, WalksEveryPageLazilyOnACopy) {
  auto sequence = projects_->Filter(ctx_, request_, {});
  EXPECT_THAT(platform_->Calls(kList), SizeIs(0)) << "nothing happens before the run";
  EXPECT_THAT(Run(sequence), ElementsAre("project-e00item0", "project-e00item1", "project-e00item2",
                                         "project-e00item3", "project-e00item4"));
  EXPECT_THAT(SentTokens(), ElementsAre("", "2", "4"));
  for (const RecordedCall& c : platform_->Calls(kList)) {
    EXPECT_EQ(Sent<v2::ListProjectsRequest>(c).parent_id(), kParent);
    EXPECT_EQ(Sent<v2::ListProjectsRequest>(c).page_size(), 2);
  }
  EXPECT_EQ(request_.parent_id(), "") << "the caller's request is not touched";
  EXPECT_EQ(request_.page_token(), "");
}

TEST_F(ClientFilterTest, AConsumerThatStopsFetchesNoFurtherPage) {
  EXPECT_THAT(Run(projects_->Filter(ctx_, request_, {}), 1), ElementsAre("project-e00item0"));
  EXPECT_THAT(SentTokens(), ElementsAre(""));
}

TEST_F(ClientFilterTest, ASecondRunStartsAtThePageTheFirstFetchedLast) {
  auto sequence = projects_->Filter(ctx_, request_, {});
  EXPECT_THAT(Run(sequence, 3),
              ElementsAre("project-e00item0", "project-e00item1", "project-e00item2"));
  EXPECT_THAT(Run(sequence, 1), ElementsAre("project-e00item2"));
  EXPECT_THAT(SentTokens(), ElementsAre("", "2", "2"));
}

TEST_F(ClientFilterTest, AFailedPageIsHandedOverOnceAndEndsTheRun) {
  platform_->Script(kList, Reply{}, 1);  // the first page as usual
  platform_->FailWith(kList, grpc::StatusCode::PERMISSION_DENIED, "not yours", 1);
  std::vector<std::string> seen = Run(projects_->Filter(ctx_, request_, {}));
  ASSERT_THAT(seen, SizeIs(3));
  EXPECT_EQ(seen[0], "project-e00item0");
  EXPECT_EQ(seen[1], "project-e00item1");
  EXPECT_THAT(seen[2], StartsWith("error: rpc error: code = PermissionDenied desc = not yours"));
  EXPECT_THAT(SentTokens(), SizeIs(2));
}

TEST_F(ClientFilterTest, AnEmptyPageWithATokenIsFollowed) {
  v2::ListProjectsResponse empty;
  empty.set_next_page_token("4");
  platform_->Respond(kList, empty);
  EXPECT_THAT(Run(projects_->Filter(ctx_, request_, {})), ElementsAre("project-e00item4"));
  EXPECT_THAT(SentTokens(), ElementsAre("", "4"));
}

TEST_F(TypedClientCallTest, ResolveAndDialFailuresComeBackUnchanged) {
  auto sdk = NewSDK();
  ASSERT_THAT(sdk->Close(), IsOk());
  v2::GetProjectRequest get;
  EXPECT_THAT(iam::v2::Services(sdk).Project()->Get(ctx_, get, {}),
              IsErrorWithMessage("dialer is closed"));
  EXPECT_THAT(platform_->Calls(), SizeIs(0));
}

TEST_F(TypedClientCallTest, ServicesResolveByTheirEndpointLabels) {
  auto sdk = vosdk::New({}, {WithDomain("api.test"), WithoutKeepalive(),
                             WithCredentials(std::make_shared<NoCredentials>())});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_EQ((*sdk)->Resolve(ctx_, "quorix.iam.v1.TokenExchangeService"), "tokens.iam.api.test:443");
  EXPECT_EQ((*sdk)->Resolve(ctx_, "quorix.iam.v1.ProfileService"), "cpl.iam.api.test:443");
  EXPECT_EQ((*sdk)->Resolve(ctx_, "quorix.iam.v2.ProjectService"), "cpl.iam.api.test:443");
  EXPECT_EQ((*sdk)->Resolve(ctx_, "quorix.ai.v1.JobService"), "apps.msp.api.test:443");
}

// The text the CLI reads from XRQ_OVERRIDE_RESOLVERS reaches the platform over TLS, and with
// ";insecure" a plaintext one.
TEST_F(TypedClientCallTest, TheOverrideTextOfThePlatformReachesIt) {
  FakePlatform::Options options;
  options.tls = false;
  auto plaintext = FakePlatform::Start(options);
  ASSERT_TRUE(plaintext);
  for (FakePlatform* p : {platform_.get(), plaintext.get()}) {
    auto parsed = conn::ParseResolverAndDialOptions(p->OverrideResolvers());
    ASSERT_THAT(parsed, IsOk());
    auto sdk =
        vosdk::New({}, {WithDomain("api.test"), WithoutKeepalive(),
                        WithResolvers({parsed->resolver}), WithDialOptions(parsed->dial_options),
                        WithDialOptions({conn::WithSecurityWarnings([](std::string_view) {})}),
                        WithCredentials(std::make_shared<NoCredentials>())});
    ASSERT_THAT(sdk, IsOk());
    ::quorix::iam::v1::GetProfileRequest request;
    EXPECT_THAT(iam::v1::Services(*sdk).Profile()->Get(ctx_, request, {}), IsOk()) << p->address();
    EXPECT_THAT(p->Calls("/quorix.iam.v1.ProfileService/Get"), SizeIs(1));
  }
}

TEST_F(TypedClientCallTest, TokenExchangeClientStandsForTheAuthenticationContract) {
  std::shared_ptr<auth::TokenExchangeServiceClient> exchange =
      iam::v1::Services(NewSDK()).TokenExchange();
  ::quorix::iam::v1::ExchangeTokenRequest request;
  request.set_subject_token("subject");
  ASSERT_THAT(exchange->Exchange(ctx_, request), IsOk());
  auto calls = platform_->Calls("/quorix.iam.v1.TokenExchangeService/Exchange");
  ASSERT_THAT(calls, SizeIs(1));
  EXPECT_EQ(Sent<::quorix::iam::v1::ExchangeTokenRequest>(calls[0]).subject_token(), "subject");
}

// The chain as the platform sees it through a typed client.
TEST_F(TypedClientCallTest, RetriesKeepTheIdempotencyKeyAndNumberTheirAttempts) {
  platform_->Put(MakeProject("project-e00one0001", kTenant));
  platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "busy", 2);
  v2::GetProjectRequest get;
  get.set_id("project-e00one0001");
  ASSERT_THAT(iam::v2::Services(NewSDK()).Project()->Get(ctx_, get, {}), IsOk());
  std::vector<RecordedCall> calls = platform_->Calls(kGet);
  ASSERT_THAT(calls, SizeIs(3));
  std::vector<std::string> keys, attempts;
  for (const RecordedCall& c : calls) {
    keys.emplace_back(c.metadata.First("x-idempotency-key"));
    attempts.emplace_back(c.metadata.First("x-retry-attempt"));
  }
  EXPECT_FALSE(keys[0].empty());
  EXPECT_THAT(keys, ElementsAre(keys[0], keys[0], keys[0]));
  EXPECT_THAT(attempts, ElementsAre("", "1", "2"));
}

TEST_F(TypedClientCallTest, ServiceErrorsCarryTheirDetailsAndRequestID) {
  ::quorix::common::v1::ServiceError error;
  error.set_service("cpl.iam");
  error.set_code("BadRequest");
  auto* violation = error.mutable_bad_request()->add_violations();
  violation->set_field("name");
  violation->set_message("too long");
  platform_->FailWithServiceError(kGet, grpc::StatusCode::INVALID_ARGUMENT, "bad name", error);
  v2::GetProjectRequest get;
  auto got = iam::v2::Services(NewSDK()).Project()->Get(ctx_, get, {});
  ASSERT_THAT(got, IsErrorKind<serviceerror::Error>());
  const auto* se = got.error().As<serviceerror::Error>();
  EXPECT_EQ(se->request_id, platform_->Calls(kGet).at(0).request_id);
  EXPECT_THAT(se->details, SizeIs(1));
  EXPECT_THAT(got.error().Message(),
              StartsWith("rpc error: code = InvalidArgument desc = bad name"));
  EXPECT_THAT(got.error().Message(), HasSubstr("too long"));
}

TEST_F(TypedClientCallTest, UnauthenticatedOnceIsRetriedWithAFreshToken) {
  auto tokener = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"old", "new"});
  platform_->FailWith(kGet, grpc::StatusCode::UNAUTHENTICATED, "expired", 1);
  platform_->Put(MakeProject("project-e00one0001", kTenant));
  auto sdk =
      NewSDK(kParent, kTenant, {WithCredentials(std::make_shared<TokenerCredentials>(tokener))});
  v2::GetProjectRequest get;
  get.set_id("project-e00one0001");
  ASSERT_THAT(iam::v2::Services(sdk).Project()->Get(ctx_, get, {}), IsOk());
  std::vector<std::string> tokens;
  for (const RecordedCall& c : platform_->Calls(kGet))
    tokens.emplace_back(c.metadata.First("authorization"));
  EXPECT_THAT(tokens, ElementsAre("Bearer old", "Bearer new"));
  EXPECT_THAT(tokener->handled(), ElementsAre("old"));
}

TEST_F(TypedClientCallTest, ASlowPlatformRunsIntoTheSDKsTimeout) {
  platform_->Delay(kGet, std::chrono::milliseconds(3000));
  auto sdk = NewSDK(kParent, kTenant, {WithTimeout(std::chrono::milliseconds(200))});
  v2::GetProjectRequest get;
  auto got = iam::v2::Services(sdk).Project()->Get(ctx_, get, {});
  EXPECT_THAT(got, IsErrorKind<conn::TimeoutError>());
  EXPECT_THAT(got, IsErrorWithMessage(StartsWith("vosdk request timeout: ")));
}

TEST_F(TypedClientCallTest, ServicesOfOneAddressShareOneConnection) {
  auto sdk = NewSDK();
  v2::ListProjectsRequest list;
  ASSERT_THAT(iam::v2::Services(sdk).Project()->List(ctx_, list, {}), IsOk());
  ::quorix::iam::v1::GetProfileRequest profile;
  ASSERT_THAT(iam::v1::Services(sdk).Profile()->Get(ctx_, profile, {}), IsOk());
  std::vector<RecordedCall> calls = platform_->Calls();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_EQ(calls[0].peer, calls[1].peer);
}

}  // namespace
}  // namespace vosdk::services
