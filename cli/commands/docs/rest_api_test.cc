#include "cli/commands/docs/rest_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli/commands/docs/testing/docs_fixture.h"

namespace quorix::cli::docs {
namespace {

// The navigation pages of an OpenAPI text, as compact JSON (compared as text: the order
// of keys and elements is part of what is checked).
std::string PagesOf(std::string_view doc) {
  Result<std::vector<RestAPIEndpoint>> e = EndpointsFromOpenAPIText(doc);
  EXPECT_TRUE(e.has_value()) << e.error().Message();
  return e ? RestAPIPages(*e).dump() : "";
}

TEST(RestAPITest, VersionSegments) {
  for (const char* yes : {"v1", "v12", "v1alpha1", "v2alpha10"})
    EXPECT_TRUE(IsRestAPIVersion(yes)) << yes;
  for (const char* no : {"v", "v1beta1", "v1alpha", "V1", "v1a", "x1", "v1alpha1x"}) {
    EXPECT_FALSE(IsRestAPIVersion(no)) << no;
  }
}

TEST(RestAPITest, NamespacesAndTheirErrors) {
  EXPECT_EQ(GenRestAPIServiceKey("/compute/v1/disks/{id}", "GET")->Namespace, "compute.v1.disks");
  EXPECT_EQ(GenRestAPIServiceKey("/compute/v1/disks", "GET")->Namespace, "compute.v1.disks");
  EXPECT_EQ(GenRestAPIServiceKey("//v1/things/", "GET")->Namespace, "v1.things");
  EXPECT_EQ(GenRestAPIServiceKey("/health", "GET").error().Message(),
            "version not found. Path: /health");
  EXPECT_EQ(GenRestAPIServiceKey("/compute/v1", "GET").error().Message(),
            "resource not found after version. Path: /compute/v1");
}

TEST(RestAPITest, OnePathWithTwoMethods) {
  EXPECT_EQ(
      PagesOf("openapi: 3.0.0\npaths:\n  /compute/v1/disks/{id}:\n    delete: {}\n    get: {}\n"
              "    parameters: []\n"),
      R"([{"group":"compute","pages":[{"group":"v1","pages":[{"group":"disks",)"
      R"("pages":["GET /compute/v1/disks/{id}","DELETE /compute/v1/disks/{id}"]}]}]}])");
}

TEST(RestAPITest, EndpointOrderAndNesting) {
  const std::string pages = PagesOf(R"({"openapi":"3.0.0","paths":{
    "/compute/v1/disks/operations/{id}": {"get": {}},
    "/compute/v1/disks": {"post": {}, "get": {}},
    "/compute/v1/disks/{id}": {"patch": {}, "get": {}, "delete": {}},
    "/compute/v1/disks/{id}/attach": {"post": {}},
    "/a.b/v1/c": {"get": {}}}})");
  EXPECT_EQ(pages, R"([{"group":"a","pages":[{"group":"b","pages":[{"group":"v1",)"
                   R"("pages":[{"group":"c","pages":["GET /a.b/v1/c"]}]}]}]},{"group":"compute",)"
                   R"("pages":[{"group":"v1","pages":[{"group":"disks",)"
                   R"("pages":["GET /compute/v1/disks/{id}","POST /compute/v1/disks/{id}/attach",)"
                   R"("PATCH /compute/v1/disks/{id}","DELETE /compute/v1/disks/{id}",)"
                   R"("GET /compute/v1/disks","POST /compute/v1/disks",)"
                   R"("GET /compute/v1/disks/operations/{id}"]}]}]}])");
}

TEST(RestAPITest, GroupsComeBeforeTheEndpointsOfTheirNode) {
  const std::string pages = PagesOf("paths:\n  /x/v1/y:\n    get: {}\n  /x/v1/y.z:\n    get: {}\n");
  EXPECT_EQ(pages, R"([{"group":"x","pages":[{"group":"v1","pages":[{"group":"y",)"
                   R"("pages":[{"group":"z","pages":["GET /x/v1/y.z"]},"GET /x/v1/y"]}]}]}])");
}

TEST(RestAPITest, WritesTheNavigationFileAndFailsWithoutOne) {
  testing::TempDir dir;
  const std::string doc = dir.path() + "/openapi.yaml";
  std::ofstream(doc) << "paths:\n  /compute/v1/disks/{id}:\n    get: {}\n";
  const std::string out = dir.path() + "/nested/dir/rest.json";
  ASSERT_TRUE(GenerateRESTAPIPages(doc, out).has_value());
  EXPECT_EQ(testing::ReadFile(out),
            "{\n  \"pages\": [\n    \"rest-api/reference\",\n    {\n      \"group\": \"compute\",\n"
            "      \"pages\": [\n        {\n          \"group\": \"v1\",\n          \"pages\": [\n"
            "            {\n              \"group\": \"disks\",\n              \"pages\": [\n"
            "                \"GET /compute/v1/disks/{id}\"\n              ]\n            }\n"
            "          ]\n        }\n      ]\n    }\n  ]\n}\n");

  std::ofstream(doc) << "paths:\n  /health:\n    get: {}\n";
  const std::string none = dir.path() + "/none.json";
  Status s = GenerateRESTAPIPages(doc, none);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Message(),
            "get service endpoints: generate endpoint for GET /health: version not found. Path: "
            "/health");
  EXPECT_FALSE(std::filesystem::exists(none));

  std::ofstream(doc) << "paths: [unclosed";
  s = GenerateRESTAPIPages(doc, none);
  ASSERT_FALSE(s.has_value());
  EXPECT_TRUE(s.error().Message().starts_with("load OpenAPI: ")) << s.error().Message();
  EXPECT_FALSE(GenerateRESTAPIPages(dir.path() + "/missing.yaml", none).has_value());
  EXPECT_FALSE(std::filesystem::exists(none));

  // A failed write removes the half-written file (here: the link to a full device).
  std::ofstream(doc) << "paths:\n  /compute/v1/disks/{id}:\n    get: {}\n";
  const std::string full = dir.path() + "/full.json";
  std::filesystem::create_symlink("/dev/full", full);
  s = GenerateRESTAPIPages(doc, full);
  ASSERT_FALSE(s.has_value());
  EXPECT_NE(s.error().Message().find("write " + full), std::string::npos) << s.error().Message();
  EXPECT_FALSE(std::filesystem::is_symlink(full));
}

}  // namespace
}  // namespace quorix::cli::docs
