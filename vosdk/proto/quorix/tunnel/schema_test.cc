// The tunnel schema (quorix.tunnel.v1) as the registry holds it after start-up. No field
// of it is sensitive, so it has no sanitizer; its rules count characters, not bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "quorix/tunnel/v1/tunnel.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace tunnel = quorix::tunnel::v1;
using ::testing::IsEmpty;
using textformat::EnumText;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";

TEST(TunnelSchemaTest, Files) {
  EXPECT_EQ(CensusOfPackage("quorix.tunnel.v1"),
            (Census{.files = 2, .messages = 10, .enums = 2, .services = 1, .methods = 5}));
  ExpectFile({"quorix/tunnel/v1/tunnel.proto",
              {kValidate, kAnnotations, kMetadata},
              {"Tunnel", "TunnelSpec", "TunnelStatus", "ServiceStatus"},
              {"ConnectionState"},
              {.files = 1, .messages = 4, .enums = 2}});
  ExpectFile({"quorix/tunnel/v1/tunnel_service.proto",
              {kValidate, kAnnotations, kMetadata, "quorix/common/v1/operation.proto",
               "quorix/tunnel/v1/tunnel.proto"},
              {"GetTunnelRequest", "ListTunnelRequest", "ListTunnelsResponse",
               "CreateTunnelRequest", "UpdateTunnelRequest", "DeleteTunnelRequest"},
              {},
              {.files = 1, .messages = 6, .services = 1, .methods = 5}});
}

TEST(TunnelSchemaTest, Service) {
  ExpectService({"quorix.tunnel.v1.TunnelService",
                 "applicationtunnel.mkt",
                 {"Get(GetTunnelRequest) Tunnel", "List(ListTunnelRequest) ListTunnelsResponse",
                  "Create(CreateTunnelRequest) quorix.common.v1.Operation",
                  "Update(UpdateTunnelRequest) quorix.common.v1.Operation",
                  "Delete(DeleteTunnelRequest) quorix.common.v1.Operation"}});
}

// The nested State has no prefix; ConnectionState, a top-level enum, has one.
TEST(TunnelSchemaTest, EnumNames) {
  EXPECT_EQ(EnumText(tunnel::TunnelStatus::UNSPECIFIED), "UNSPECIFIED");
  EXPECT_EQ(EnumText(tunnel::TunnelStatus::DELETED), "DELETED");
  EXPECT_EQ(tunnel::TunnelStatus::State_descriptor()->value_count(), 3);
  EXPECT_EQ(EnumText(tunnel::CONNECTION_STATE_UNSPECIFIED), "CONNECTION_STATE_UNSPECIFIED");
  EXPECT_EQ(EnumText(tunnel::CONNECTION_STATE_CONNECTED), "CONNECTION_STATE_CONNECTED");
  EXPECT_EQ(EnumText(static_cast<tunnel::ConnectionState>(3)), "3");
}

TEST(TunnelSchemaTest, RulesAndAnnotations) {
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.Tunnel"), "[quorix.resource_behavior]: UNNAMED");
  EXPECT_EQ(
      OptionsText("quorix.tunnel.v1.Tunnel.metadata"),
      R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.Tunnel.spec"), "[buf.validate.field] { required: true }");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.Tunnel.status"), "[quorix.field_behavior]: OUTPUT_ONLY");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.TunnelSpec.title"),
            "[buf.validate.field] { string { max_len: 256 } }");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.TunnelSpec.description"),
            "[buf.validate.field] { string { max_len: 1024 } }");
  EXPECT_EQ(
      OptionsText("quorix.tunnel.v1.GetTunnelRequest.id"),
      R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "applicationtunnel" })");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.ListTunnelRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "project" })");
  // Creating needs neither metadata nor spec; updating needs both.
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.CreateTunnelRequest.metadata"),
            R"([quorix.vrid] { parent_resource: "project" })");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.CreateTunnelRequest.spec"), "");
  EXPECT_EQ(
      OptionsText("quorix.tunnel.v1.UpdateTunnelRequest.metadata"),
      R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })");
  EXPECT_EQ(OptionsText("quorix.tunnel.v1.UpdateTunnelRequest.spec"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(
      OptionsText("quorix.tunnel.v1.DeleteTunnelRequest.id"),
      R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "applicationtunnel" })");
}

TEST(TunnelSchemaTest, NothingToSanitize) {
  int count = 0;
  EXPECT_THAT(SanitizedMessages("quorix.tunnel.v1", &count), IsEmpty());
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
