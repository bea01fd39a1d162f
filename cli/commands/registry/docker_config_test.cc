#include "cli/commands/registry/docker_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quorix::cli::registry {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(DockerConfigPathTest, TakesTheDirectoryThenTheVariableThenTheHome) {
  struct Case {
    std::string dir, env, home, want;
  };
  const Case cases[] = {
      {"/given", "/env", "/home/ann", "/given/config.json"},
      {"", "/env/", "/home/ann", "/env/config.json"},
      {"", "", "/home/ann", "/home/ann/.docker/config.json"},
  };
  for (const Case& c : cases) {
    auto path = DockerConfigPath(c.dir, c.env, c.home);
    ASSERT_TRUE(path) << c.want;
    EXPECT_EQ(*path, c.want);
  }
  EXPECT_FALSE(DockerConfigPath("", "", ""));
}

TEST(RegistryHostsTest, TheGlobalHostThenOnePerRegionInOrder) {
  auto hosts = RegistryHosts();
  ASSERT_EQ(hosts.size(), 11u);
  EXPECT_EQ(hosts[0], "cr.quorix.cloud");
  const char* regions[] = {"eu-north1", "eu-north2", "eu-south1", "eu-west1",    "eu-west2",
                           "me-west1",  "uk-south1", "uk-south2", "us-central1", "us-north1"};
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(hosts[i + 1], "cr." + std::string(regions[i]) + ".quorix.cloud");
}

TEST(ParseDockerConfigTest, RefusesWhatIsNotAnObjectOfTheRightShape) {
  struct Case {
    std::string content, error;
    bool malformed;
  };
  const Case cases[] = {
      {"{not json",
       "config is malformed /c/config.json - parse error at line 1, column 3: syntax error", true},
      {"", "config is malformed /c/config.json - ", true},
      {"[1]", "json: cannot unmarshal array into the configuration", false},
      {R"({"credHelpers": ["a"]})", "json: cannot unmarshal array into credHelpers", false},
      {R"({"credHelpers": {"a": 1}})", "json: cannot unmarshal number into credHelpers[\"a\"]",
       false},
      {"{\"credHelpers\": {\"a\\u001b[2J\": 1}}",
       "json: cannot unmarshal number into credHelpers[\"a\\x1b[2J\"]", false},
  };
  for (const Case& c : cases) {
    auto config = ParseDockerConfig(c.content, "/c/config.json");
    ASSERT_FALSE(config) << c.content;
    EXPECT_THAT(config.error().Message(), StartsWith(c.error)) << c.content;
    EXPECT_EQ(config.error().Is<MalformedConfig>(), c.malformed) << c.content;
  }
  // The reader quotes the bytes it last read; they reach the message escaped.
  auto bytes = ParseDockerConfig(std::string("{\"auths\": \"x\xff\x1b[2J"), "/c/config.json");
  ASSERT_FALSE(bytes);
  EXPECT_THAT(bytes.error().Message(), HasSubstr("\\xff"));
  EXPECT_EQ(bytes.error().Message().find_first_of("\xff\x1b"), std::string::npos)
      << bytes.error().Message();
}

TEST(ParseDockerConfigTest, NothingAndNullAreEmpty) {
  for (const std::optional<std::string>& content :
       {std::optional<std::string>(), std::optional<std::string>("null"),
        std::optional<std::string>(R"({"credHelpers": null})")}) {
    auto config = ParseDockerConfig(content, "p");
    ASSERT_TRUE(config) << config.error().Message();
    EXPECT_TRUE(config->cred_helpers.empty());
  }
  EXPECT_EQ(RenderDockerConfig({}), "{}");
}

// Other keys travel unchanged in content: sorted at the top, re-indented, their own order
// and number texts kept; the helpers of other hosts stay, the platform's take "quorix".
TEST(RenderDockerConfigTest, KeepsWhatItDoesNotKnowAndAddsTheHosts) {
  const std::string in = R"({"psFormat":"<table>", "auths":{"z.io":{"auth":"eA=="},"a.io":{}},
    "credHelpers":{"other.io":"pass","cr.quorix.cloud":"old"},"experimental":1.50,
    "proxies":{"default":{"httpProxy":"http://p:3128"}}})";
  auto config = ParseDockerConfig(in, "p");
  ASSERT_TRUE(config) << config.error().Message();
  AddRegistryHelpers(*config);
  const std::string out = RenderDockerConfig(*config);
  EXPECT_THAT(out, StartsWith("{\n  \"auths\": {\n    \"z.io\": {\n      \"auth\": \"eA==\"\n"
                              "    },\n    \"a.io\": {}\n  },\n  \"credHelpers\": {\n"
                              "    \"cr.eu-north1.quorix.cloud\": \"quorix\",\n"));
  EXPECT_THAT(out, HasSubstr("\n    \"other.io\": \"pass\"\n  },\n  \"experimental\": 1.50,\n"
                             "  \"proxies\": {\n    \"default\": {\n      \"httpProxy\": "
                             "\"http://p:3128\"\n    }\n  },\n  \"psFormat\": "
                             "\"\\u003ctable\\u003e\"\n}"));
  EXPECT_FALSE(out.ends_with("\n"));
  const nlohmann::json doc = nlohmann::json::parse(out);
  EXPECT_EQ(doc["credHelpers"].size(), 12u);
  for (std::string_view host : RegistryHosts())
    EXPECT_EQ(doc["credHelpers"][std::string(host)], "quorix") << host;
  EXPECT_EQ(doc["psFormat"], "<table>");
  // A second pass gives the same text.
  auto again = ParseDockerConfig(out, "p");
  ASSERT_TRUE(again);
  AddRegistryHelpers(*again);
  EXPECT_EQ(RenderDockerConfig(*again), out);
}

TEST(RenderDockerConfigTest, NoHelpersLeavesTheKeyOut) {
  auto config = ParseDockerConfig(R"({"credHelpers":{},"auths":{}})", "p");
  ASSERT_TRUE(config);
  EXPECT_EQ(RenderDockerConfig(*config), "{\n  \"auths\": {}\n}");
}

}  // namespace
}  // namespace quorix::cli::registry
