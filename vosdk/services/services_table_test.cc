// The generated typed clients against the method tables of the IAM layers: every client
// operation with its marks, the accessor tree, the endpoint labels and the schema comments.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <type_traits>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/services/comments/schema_comments.h"
#include "vosdk/services/quorix/ai/v1/services.h"
#include "vosdk/services/quorix/compute/v1/services.h"
#include "vosdk/services/quorix/compute/v2/services.h"
#include "vosdk/services/quorix/example/compute/v1alpha1/services.h"
#include "vosdk/services/quorix/gantrix/services.h"
#include "vosdk/services/quorix/gantrix/v1alpha1/services.h"
#include "vosdk/services/quorix/iam/v1/services.h"
#include "vosdk/services/quorix/iam/v2/services.h"
#include "vosdk/services/quorix/logging/agentmanager/v1/services.h"
#include "vosdk/services/quorix/logging/services.h"
#include "vosdk/services/quorix/logging/v1/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/vpc/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"
#include "vosdk/services/schema/method_marks.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services {
namespace {

using clients_testing::ExpectPaths;
using clients_testing::ExpectTable;
using clients_testing::NoSDK;
using clients_testing::ServiceTable;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The IAM fills accept every kind, so the tables name none (clients_testing.h).
// IAM v1: the 18 services, 129 operations.
constexpr ServiceTable kIamV1[] = {
    {"AccessKeyService",
     "Create (M, O), List (P), Filter, ListByAccount, Update (R, O), GetById, GetByAwsId, "
     "GetSecretOnce, Activate (O), Deactivate (O), Delete (O), GetOperation, ListOperations"},
    {"AccessPermitService",
     "Create (M, O), List (P), Filter, Delete (O), Get, GetOperation, ListOperations"},
    {"AuthPublicKeyService",
     "Create (M, O), Get, List (P), Filter, ListByAccount, Update (R, O), Activate (O), "
     "Deactivate (O), Delete (O), GetOperation, ListOperations"},
    {"FederatedCredentialsService",
     "Get, GetByName (P), List (P), Filter, Create (M, O), Update (R, O), Delete (O), "
     "GetOperation, ListOperations"},
    {"FederationCertificateService",
     "Create (M, O), Get, ListByFederation, Update (R, O), UpdateBulk (R, O), Delete (O), "
     "GetOperation, ListOperations"},
    {"FederationService",
     "Create (M, O), Get, GetByName (P), List (P), Filter, Update (R, O), Activate (O), "
     "Deactivate (O), Delete (O), GetOperation, ListOperations"},
    {"GroupMembershipService",
     "Create (M, O), Get, GetWithAttributes, Delete (O), ListMembers, ListMembersWithAttributes, "
     "ListMemberOf, GetOperation, ListOperations"},
    {"GroupService",
     "Create (M, O), Get, GetByName (P), List (P), Filter, Delete (O), Update (R, O), "
     "GetOperation, ListOperations"},
    {"InvitationService",
     "Create (M, O), Get, List (P), Filter, Delete (O), Update (R, O), Resend (O), GetOperation, "
     "ListOperations"},
    {"ProfileService", "Get"},
    {"ProjectService",
     "Create (M, O), Get, GetByName (P), List (P), Filter, Update (R, O), GetOperation, "
     "ListOperations"},
    {"ServiceAccountService",
     "Create (M, O), Get, GetByName (P), List (P), Filter, Update (R, O), Delete (O), "
     "GetOperation, ListOperations"},
    {"SessionManagementService", "Revoke"},
    {"StaticKeyService",
     "Issue (M), List (P), Filter, Get, GetByName (P), Delete (O), Find, Revoke (O), "
     "GetOperation, ListOperations"},
    {"TenantService", "Get, List, Filter"},
    {"TenantUserAccountService",
     "Get, List (P), Filter, Block (O), Unblock (O), GetOperation, ListOperations"},
    {"TenantUserAccountWithAttributesService", "Get, List (P), Filter"},
    {"TokenExchangeService", "Exchange"},
};

// IAM v2: the 3 services, 32 operations.
constexpr ServiceTable kIamV2[] = {
    {"AccessKeyService",
     "Create (M, O), Get, GetSecret, List (P), Filter, Update (R, O), Delete (O), Activate (O), "
     "Deactivate (O), ListByAccount, GetByAwsId, DeleteByAwsId (O), ActivateByAwsId (O), "
     "DeactivateByAwsId (O), GetOperation, ListOperations"},
    {"ProjectService",
     "Create (M, O), Get, GetByName (P), List (P), Filter, Update (R, O), Delete (O), "
     "GetOperation, ListOperations"},
    {"TenantService",
     "Get, GetByName (P), List, Filter, Update (R, O), GetOperation, ListOperations"},
};

TEST(MethodTableTest, IamV1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kIamV1, iam::v1::Methods(), "quorix.iam.v1");
  EXPECT_EQ(iam::v1::Methods().size(), 129u);
}

TEST(MethodTableTest, IamV2ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kIamV2, iam::v2::Methods(), "quorix.iam.v2");
  EXPECT_EQ(iam::v2::Methods().size(), 32u);
}

TEST(MethodTableTest, IamFillsAcceptEveryKindAndPathsFollowTheServiceName) {
  for (auto rows : {iam::v1::Methods(), iam::v2::Methods()}) {
    for (const client::Method& m : rows) {
      EXPECT_THAT(m.kinds, IsEmpty()) << m.service << "." << m.name;
    }
    ExpectPaths(rows, "quorix.common.v1");
  }
}

// The fills of other layers take their kinds from the vrid options of the filled fields.
TEST(MethodTableTest, FillKindsComeFromTheVridOptions) {
  struct Case {
    std::span<const client::Method> rows;
    std::string service;
    std::string name;
    std::vector<std::string> kinds;
    uint8_t marks;
  } cases[] = {
      {compute::v1::Methods(),
       "quorix.compute.v1.DiskService",
       "List",
       {"project"},
       schema::kParentFill},
      {compute::v1::Methods(),
       "quorix.compute.v1.DiskService",
       "GetByName",
       {},
       schema::kParentFill},
      {compute::v1::Methods(),
       "quorix.compute.v1.DiskService",
       "Create",
       {"project"},
       schema::kMetadataParentFill | schema::kOperation},
      {compute::v1::Methods(),
       "quorix.compute.v1.DiskSnapshotService",
       "List",
       {"tenant", "project"},
       schema::kParentFill},
      {compute::v1::Methods(),
       "quorix.compute.v1.DiskSnapshotService",
       "Create",
       {"tenant", "project"},
       schema::kMetadataParentFill | schema::kOperation},
      {compute::v1::Methods(), "quorix.compute.v1.ImageService", "GetLatestByFamily", {}, 0},
      {compute::v1::Methods(), "quorix.compute.v1.DiskService", "ListOperationsByParent", {}, 0},
      {example::compute::v1alpha1::Methods(),
       "quorix.example.compute.v1alpha1.InstanceService",
       "CreateInstance",
       {"testresource"},
       schema::kMetadataParentFill | schema::kOperation},
      {example::compute::v1alpha1::Methods(),
       "quorix.example.compute.v1alpha1.InstanceService",
       "ListAggregated",
       {},
       schema::kParentFill},
      {example::compute::v1alpha1::Methods(),
       "quorix.example.compute.v1alpha1.InstanceService",
       "ListInstanceIDs",
       {},
       0},
  };
  for (const Case& c : cases) {
    const client::Method* found = nullptr;
    for (const client::Method& m : c.rows) {
      if (m.service == c.service && m.name == c.name) found = &m;
    }
    ASSERT_NE(found, nullptr) << c.service << "." << c.name;
    EXPECT_EQ(found->marks, c.marks) << c.service << "." << c.name;
    EXPECT_THAT(std::vector<std::string>(found->kinds.begin(), found->kinds.end()),
                ElementsAreArray(c.kinds))
        << c.service << "." << c.name;
  }
}

// The request marks of rows whose commands take or refuse a resource ID: a string `id`
// (I), a message or other-named identity (none), resource metadata in creates, updates and
// other methods alike (D); the layer's Filter row has its List's.
TEST(MethodTableTest, RequestMarksTellTheIdAndTheMetadataFields) {
  struct Case {
    std::span<const client::Method> rows;
    std::string service;
    std::string name;
    std::string request_marks;
  } cases[] = {
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "Activate", "I"},
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "Get", "I"},
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "Create", "D"},
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "Update", "D"},
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "List", "\u2014"},
      {iam::v1::Methods(), "quorix.iam.v1.AuthPublicKeyService", "Filter", "\u2014"},
      {iam::v1::Methods(), "quorix.iam.v1.FederationService", "Activate", "\u2014"},
      {iam::v1::Methods(), "quorix.iam.v1.FederationCertificateService", "UpdateBulk", "\u2014"},
      {iam::v1::Methods(), "quorix.iam.v1.AccessKeyService", "Activate", "\u2014"},
      {iam::v1::Methods(), "quorix.iam.v1.StaticKeyService", "Issue", "D"},
      {iam::v1::Methods(), "quorix.iam.v1.StaticKeyService", "Revoke", "\u2014"},
      {iam::v2::Methods(), "quorix.iam.v2.AccessKeyService", "Activate", "I"},
      {compute::v1::Methods(), "quorix.compute.v1.DiskService", "Delete", "I"},
      {compute::v1::Methods(), "quorix.compute.v1.DiskService", "GetByName", "\u2014"},
  };
  for (const Case& c : cases) {
    const client::Method* found = nullptr;
    for (const client::Method& m : c.rows) {
      if (m.service == c.service && m.name == c.name) found = &m;
    }
    ASSERT_NE(found, nullptr) << c.service << "." << c.name;
    EXPECT_EQ(schema::RequestMarksText(found->request_marks), c.request_marks)
        << c.service << "." << c.name;
  }
  EXPECT_EQ(schema::RequestMarksText(schema::kIdField | schema::kMetadataField), "I, D");
}

TEST(MethodTableTest, ExceptionsRenameAndOmitExampleMethods) {
  std::set<std::string> names;
  for (const client::Method& m : example::compute::v1alpha1::Methods()) {
    if (m.service == "quorix.example.compute.v1alpha1.InstanceService")
      names.insert(std::string(m.name));
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"ByInstanceName", "ByName", "CreateInstance", "DeleteInstance",
                                   "Filter", "GetDeprecated", "GetInstance", "GetOperation",
                                   "InstanceSecret", "List", "ListAggregated", "ListInstanceIDs",
                                   "ListOperations", "Start", "UpdateInstance"}));
  static_assert(std::is_abstract_v<example::compute::v1alpha1::ThisServiceIsRenamed>);
}

// What the plugin decided from the descriptors it was given is what the same rules decide
// at run time from the registered descriptors.
TEST(MethodTableTest, RunTimeDescriptorsGiveTheGeneratedMarks) {
  const auto* pool = &vosdk::proto::schema_testing::Pool();
  int checked = 0;
  for (auto rows : {iam::v1::Methods(), iam::v2::Methods(), compute::v1::Methods(),
                    ai::v1::Methods(), example::compute::v1alpha1::Methods()}) {
    for (const client::Method& m : rows) {
      if (m.name == "Filter" || m.path.starts_with("/quorix.common.")) continue;
      std::string full(m.path.substr(1));
      full[full.find('/')] = '.';
      const google::protobuf::MethodDescriptor* method = pool->FindMethodByName(full);
      ASSERT_NE(method, nullptr) << full;
      schema::MethodMarks marks = schema::DecideMarks(*method);
      EXPECT_EQ(marks.marks, m.marks) << full;
      EXPECT_EQ(marks.request_marks, m.request_marks) << full;
      EXPECT_THAT(marks.kinds,
                  ElementsAreArray(std::vector<std::string>(m.kinds.begin(), m.kinds.end())))
          << full;
      ++checked;
    }
  }
  EXPECT_GT(checked, 150);
}

// The IAM request types the stubs send where the tables single them out.
TEST(MethodTableTest, RequestTypesOfTheSingledOutMethods) {
  const auto* pool = &vosdk::proto::schema_testing::Pool();
  auto input = [&](const char* method) {
    return pool->FindMethodByName(method)->input_type()->full_name();
  };
  auto output = [&](const char* method) {
    return pool->FindMethodByName(method)->output_type()->full_name();
  };
  EXPECT_EQ(input("quorix.iam.v1.FederationService.GetByName"),
            "quorix.common.v1.GetByNameRequest");
  EXPECT_EQ(input("quorix.iam.v1.GroupMembershipService.GetWithAttributes"),
            input("quorix.iam.v1.GroupMembershipService.Get"));
  EXPECT_NE(output("quorix.iam.v1.GroupMembershipService.GetWithAttributes"),
            output("quorix.iam.v1.GroupMembershipService.Get"));
  EXPECT_EQ(output("quorix.iam.v1.StaticKeyService.Issue"), "quorix.iam.v1.IssueStaticKeyResponse");
  // The token-exchange client stands where the authentication layer expects its contract.
  static_assert(std::is_base_of_v<auth::TokenExchangeServiceClient, iam::v1::TokenExchangeService>);
}

TEST(EndpointLabelTest, EveryIamServiceIsRegisteredAtStartUp) {
  for (const auto& table :
       {std::span<const ServiceTable>(kIamV1), std::span<const ServiceTable>(kIamV2)}) {
    for (const ServiceTable& t : table) {
      std::string package = &table.front() == &kIamV1[0] ? "quorix.iam.v1." : "quorix.iam.v2.";
      std::string service = package + t.service;
      EXPECT_EQ(conn::EndpointLabelOf(service),
                service == "quorix.iam.v1.TokenExchangeService" ? "tokens.iam" : "cpl.iam")
          << service;
    }
  }
  EXPECT_EQ(conn::EndpointLabelOf("quorix.ai.v1.JobService"), "apps.msp");
  EXPECT_EQ(conn::EndpointLabelOf("quorix.common.v1.OperationService"), std::nullopt);
}

TEST(AccessorTreeTest, EveryLevelHoldsTheSameSDK) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.IAM().sdk(), sdk);
  EXPECT_EQ(root.IAM().V1().sdk(), sdk);
  EXPECT_EQ(root.IAM().V2().sdk(), sdk);
  EXPECT_EQ(root.Compute().V1().sdk(), sdk);
  EXPECT_EQ(root.Compute().V2().sdk(), sdk);  // a version with no services
  EXPECT_EQ(root.Ai().V1().sdk(), sdk);
  EXPECT_EQ(root.Example().Compute().V1Alpha1().sdk(), sdk);
  EXPECT_NE(root.IAM().V2().Project(), nullptr);
  EXPECT_NE(root.IAM().V2().Project(), root.IAM().V2().Project()) << "a new client every time";
}

template <typename T>
concept HasPds = requires(T t) {
  t.Pds();
};
template <typename T>
concept HasPlanner = requires(T t) {
  t.Planner();
};
template <typename T>
concept HasAgentManager = requires(T t) {
  t.Agentmanager();
};

// Where the tree departs from the package names, as the exceptions say.
TEST(AccessorTreeTest, ExceptionsPlaceAndSpellNodes) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.VPC().V1().sdk(), sdk);
  EXPECT_EQ(root.Logging().V1().AgentManager().sdk(), sdk);
  EXPECT_NE(root.Logging().V1().AgentManager().Version(), nullptr);
  EXPECT_EQ(root.Gantrix().V1Alpha1().sdk(), sdk);
  static_assert(!HasPds<Services>, "no calls to that API: no accessor");
  static_assert(!HasPlanner<gantrix::Services>);
  static_assert(!HasAgentManager<logging::Services>, "reached from logging v1 only");
}

TEST(AccessorTreeTest, AClientOverAPlainFaceFillsNothingAndReturnsItsFailures) {
  auto sdk = std::make_shared<NoSDK>();
  ::quorix::iam::v2::ListProjectsRequest request;
  auto response = iam::v2::Services(sdk).Project()->List({}, request, {});
  EXPECT_FALSE(response);
  EXPECT_EQ(response.error().Message(), "no resolving here");
  EXPECT_EQ(request.parent_id(), "");
}

TEST(SchemaCommentsTest, LeadingCommentsByFullName) {
  EXPECT_EQ(comments::LeadingComment("quorix.ResourceBehavior"), "How a resource behaves.");
  EXPECT_EQ(comments::LeadingComment("quorix.FieldBehavior.IMMUTABLE"),
            "The field cannot be changed after creation.");
  EXPECT_EQ(comments::LeadingComment("quorix.VRIDFieldSettings.resource"),
            "The resource kinds the ID may have; the single entry \"*\" means any kind.");
  EXPECT_EQ(comments::LeadingComment("quorix.api_service_name"),
            "The service's endpoint label, the first part of its address.");
  EXPECT_EQ(comments::LeadingComment("quorix.NoSuchThing"), std::nullopt);
  auto all = comments::AllComments();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  for (const auto& c : all) {
    EXPECT_FALSE(c.comment.empty()) << c.name;
    EXPECT_FALSE(c.comment.ends_with("\n")) << c.name;
    EXPECT_FALSE(c.comment.starts_with(" ")) << c.name;
  }
}

}  // namespace
}  // namespace vosdk::services
