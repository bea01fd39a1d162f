#include "cli/aiassistant/assistant_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorix::cli::aiassistant {
namespace {

TEST(ParseAssistantConfigTest, Documents) {
  struct Case {
    const char* json;
    std::optional<AssistantConfig> want;
  } cases[] = {
      {R"({"trace_id": "abc", "validate_only": true, "skip_sdk_init": true})",
       AssistantConfig{"abc", true, true}},
      {R"({"skip_sdk_init": true})", AssistantConfig{"", false, true}},
      // Keys in any letter case, unknown keys ignored.
      {R"({"TRACE_ID": "x", "Validate_Only": true, "other": [1, 2]})",
       AssistantConfig{"x", true, false}},
      {R"({"skip_sdk_init": true, "SKIP_SDK_INIT": false})", AssistantConfig{"", false, false}},
      {"{}", AssistantConfig{}},
      {R"({"trace_id": null})", AssistantConfig{}},
      {"null", AssistantConfig{}},
      // Anything that does not decode is the same as no settings.
      {"not json", std::nullopt},
      {R"({"skip_sdk_init": true)", std::nullopt},
      {R"({"skip_sdk_init": true} trailing)", std::nullopt},
      {"[true]", std::nullopt},
      {R"("text")", std::nullopt},
      {R"({"skip_sdk_init": "true"})", std::nullopt},
      {R"({"validate_only": 1})", std::nullopt},
      {R"({"trace_id": 42})", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAssistantConfig(c.json), c.want) << c.json;
  }
}

// The settings read from the environment handed in, set, empty or malformed.
TEST(EnvTest, ReadAssistantEnvReadsTheHandedEnvironment) {
  const auto with = [](const char* value) {
    return Environment::Of({{"QUORIX_AI_ASSISTANT_EXTERNAL_DATA", value}});
  };
  EXPECT_EQ(ReadAssistantEnv(Environment()), std::nullopt);
  EXPECT_EQ(ReadAssistantEnv(with("")), std::nullopt);
  ASSERT_TRUE(ReadAssistantEnv(with(R"({"skip_sdk_init": true})")).has_value());
  EXPECT_TRUE(ReadAssistantEnv(with(R"({"skip_sdk_init": true})"))->skip_sdk_init);
  EXPECT_EQ(ReadAssistantEnv(with("{skip_sdk_init: true}")), std::nullopt);
}

TEST(EnvTest, ClientID) {
  struct Case {
    const char* value;  // null: unset
    const char* want;
  } cases[] = {
      {nullptr, "quorix-cli"},        {"", "quorix-cli"},
      {" \t \n", "quorix-cli"},       {"my-client", "my-client"},
      {"  my-client\n", "my-client"}, {" two words ", "two words"},
  };
  for (const Case& c : cases) {
    const Environment env =
        c.value != nullptr ? Environment::Of({{"QUORIX_OIDC_CLIENT_ID", c.value}}) : Environment();
    EXPECT_EQ(ClientID(env), c.want) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace quorix::cli::aiassistant
