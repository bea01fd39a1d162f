// The tag orders of the request schema, on real fields whose tags tell the orders apart:
// an instance's deprecated immutable priority, a network interface's address (required,
// then two behaviours declared out of number order), a release's sensitive input-only
// map, a node health check's required time, and a user's deprecated, explicitly optional,
// sensitive zone.
#include "cli/engine/usage_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "quorix/applications/v1alpha1/k8s_release_service.pb.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/compute/v1/node_service.pb.h"
#include "quorix/de8v/v1/cluster_service.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/profile_service.pb.h"
#include "quorix/iam/v1/tenant_user_account.pb.h"

namespace quorix::cli::engine {
namespace {

using ::testing::ElementsAreArray;

// The tags of the entry at `path` (field names joined by ".") of a request schema.
std::vector<std::string> TagsAt(const google::protobuf::Descriptor& request, std::string_view path,
                                SchemaTagOrder order) {
  PackageProfile profile;
  profile.help_style.tag_order = order;
  const nlohmann::json schema =
      nlohmann::json::parse(RequestSchemaText(request, FieldSelection::kCreate, profile));
  const nlohmann::json* entry = &schema;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t dot = std::min(path.find('.', start), path.size());
    entry = &entry->at("children").at(std::string(path.substr(start, dot - start)));
    start = dot + 1;
  }
  return entry->value("tags", std::vector<std::string>{});
}

struct TagCase {
  SchemaTagOrder order;
  std::vector<std::string> priority;     // deprecated with a date, immutable
  std::vector<std::string> ip_address;   // required; meaningful-empty, then immutable
  std::vector<std::string> release_set;  // map, input-only, sensitive
  std::vector<std::string> observed_at;  // required timestamp
  std::vector<std::string> zoneinfo;     // optional scalar, deprecated, sensitive
};

class SchemaTagOrderTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(SchemaTagOrderTest, TagsStandInTheProfilesOrder) {
  const TagCase& c = GetParam();
  const auto* instance = ::quorix::compute::v1::CreateInstanceRequest::descriptor();
  EXPECT_THAT(TagsAt(*instance, "spec.preemptible.priority", c.order),
              ElementsAreArray(c.priority));
  EXPECT_THAT(TagsAt(*instance, "spec.network_interfaces.ip_address", c.order),
              ElementsAreArray(c.ip_address));
  EXPECT_THAT(TagsAt(*::quorix::applications::v1alpha1::CreateK8sReleaseRequest::descriptor(),
                     "spec.set", c.order),
              ElementsAreArray(c.release_set));
  EXPECT_THAT(TagsAt(*::quorix::compute::v1::NodeSetUnhealthyRequest::descriptor(),
                     "health_check_info.observed_at", c.order),
              ElementsAreArray(c.observed_at));
  EXPECT_THAT(TagsAt(*::quorix::iam::v1::UserAttributes::descriptor(), "zoneinfo", c.order),
              ElementsAreArray(c.zoneinfo));
}

const char kDeprecated[] = "[deprecated: supported until 2026-05-11]";
const char kTimestamp[] = "[google.protobuf.Timestamp]";

INSTANTIATE_TEST_SUITE_P(
    Orders, SchemaTagOrderTest,
    ::testing::Values(TagCase{SchemaTagOrder::kPresenceDeprecationKind,
                              {kDeprecated, "[immutable]"},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[map]", "[sensitive]", "[input_only]"},
                              {"[required]", kTimestamp},
                              {"[optional]", "[deprecated]", "[sensitive]"}},
                      TagCase{SchemaTagOrder::kRequiredKindDeprecation,
                              {kDeprecated, "[immutable]"},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[map]", "[sensitive]", "[input_only]"},
                              {"[required]", kTimestamp},
                              {"[optional]", "[deprecated]", "[sensitive]"}},
                      // The deprecation before "[optional]".
                      TagCase{SchemaTagOrder::kRequiredDeprecationKindOptional,
                              {kDeprecated, "[immutable]"},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[map]", "[sensitive]", "[input_only]"},
                              {"[required]", kTimestamp},
                              {"[deprecated]", "[optional]", "[sensitive]"}},
                      // The time type first, the deprecation and "[map]" after the behaviours.
                      TagCase{SchemaTagOrder::kTimeTypeRequiredBehaviors,
                              {"[immutable]", kDeprecated},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[input_only]", "[sensitive]", "[map]"},
                              {kTimestamp, "[required]"},
                              {"[sensitive]", "[deprecated]", "[optional]"}},
                      // The behaviours as the field's options declare them.
                      TagCase{SchemaTagOrder::kDeprecationRequiredKind,
                              {kDeprecated, "[immutable]"},
                              {"[required]", "[meaningful_empty_value]", "[immutable]"},
                              {"[map]", "[sensitive]", "[input_only]"},
                              {"[required]", kTimestamp},
                              {"[deprecated]", "[optional]", "[sensitive]"}},
                      // "[sensitive]" and the deprecation after the behaviours.
                      TagCase{SchemaTagOrder::kRequiredKindBehaviorsSensitive,
                              {"[immutable]", kDeprecated},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[map]", "[input_only]", "[sensitive]"},
                              {"[required]", kTimestamp},
                              {"[optional]", "[sensitive]", "[deprecated]"}},
                      // "[map]" last.
                      TagCase{SchemaTagOrder::kRequiredKindBehaviorsMap,
                              {kDeprecated, "[immutable]"},
                              {"[required]", "[immutable]", "[meaningful_empty_value]"},
                              {"[sensitive]", "[input_only]", "[map]"},
                              {"[required]", kTimestamp},
                              {"[optional]", "[deprecated]", "[sensitive]"}}));

// A public key's requests: the create schema without the identifier, the update schema
// with it, the schema's own "[required]" kept in both, and an account member without
// fields present without children.
TEST(RequestSchema, FollowsTheFieldsThatTakeFlags) {
  const auto* create = ::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor();
  const auto* update = ::quorix::iam::v1::UpdateAuthPublicKeyRequest::descriptor();
  const nlohmann::json created =
      nlohmann::json::parse(RequestSchemaText(*create, FieldSelection::kCreate, PackageProfile{}));
  const nlohmann::json updated =
      nlohmann::json::parse(RequestSchemaText(*update, FieldSelection::kUpdate, PackageProfile{}));
  EXPECT_FALSE(created["children"]["metadata"]["children"].contains("id"));
  EXPECT_EQ(updated["children"]["metadata"]["children"]["id"]["tags"],
            nlohmann::json::array({"[identifier]"}));
  EXPECT_EQ(updated["children"]["metadata"]["children"]["parent_id"]["tags"],
            nlohmann::json::array({"[required]"}));
  const nlohmann::json& anonymous =
      created["children"]["spec"]["children"]["account"]["children"]["anonymous_account"];
  EXPECT_EQ(anonymous["type"], "structure");
  EXPECT_FALSE(anonymous.contains("children"));
  EXPECT_EQ(anonymous["oneofs"], nlohmann::json::array({"user_account", "service_account"}));
}

TEST(RequestSchema, ARequestWithoutFieldsIsOmittedWhereTheProfileSaysSo) {
  const auto* profile_get = ::quorix::iam::v1::GetProfileRequest::descriptor();
  const auto* versions = ::quorix::de8v::v1::ListClusterControlPlaneVersionsRequest::descriptor();
  PackageProfile profile;
  EXPECT_TRUE(WritesRequestSchema(*profile_get, FieldSelection::kAll, profile));
  EXPECT_EQ(RequestSchemaText(*profile_get, FieldSelection::kAll, profile),
            "{\n  \"type\": \"structure\"\n}");
  profile.help_style.empty_request_schema = EmptyRequestSchema::kOmitted;
  EXPECT_FALSE(WritesRequestSchema(*profile_get, FieldSelection::kAll, profile));
  EXPECT_FALSE(WritesRequestSchema(*versions, FieldSelection::kAll, profile));
  EXPECT_TRUE(WritesRequestSchema(*::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor(),
                                  FieldSelection::kCreate, profile));
}

}  // namespace
}  // namespace quorix::cli::engine
