// RunCreateOrUpdate on a fake prompter and string streams: the questions it asks, what an
// interrupted question leaves behind, and where its messages go.
#include "cli/commands/profile/create_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/testing/fake_prompter.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::profile {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

class CreateUpdateRunTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_.Path(".quorix")); }

  std::string ConfigPath() const { return home_.Path(".quorix/config.yaml"); }

  // Options of flags (the endpoint and a token file when given) and a name (none: asked).
  static CreateUpdateOptions Options(std::optional<std::string> name, bool update,
                                     std::string endpoint, std::string token_file, bool skip_auth) {
    CreateUpdateOptions o;
    o.flags.endpoint = std::move(endpoint);
    o.flags.token_file = std::move(token_file);
    o.flags.skip_auth = skip_auth;
    o.name = std::move(name);
    o.update = update;
    return o;
  }

  Status Run(const CreateUpdateOptions& options) {
    return RunCreateOrUpdate(
        options,
        {.ctx = {},
         .io = {.in = nullptr,
                .out = &out_,
                .err = &err_,
                .now = nullptr,
                .interactive = nullptr,
                .prompter = prompter_},
         .globals = globals_,
         // Under --debug the run's logger writes debug records.
         .logger = debug_ ? log::Logger(std::make_shared<log::MemoryHandler>()) : log::Logger(),
         .select_profile = [this](std::string name) { selected_ = std::move(name); },
         .choose_tenant_and_project =
             [this](const std::shared_ptr<vosdk::SDK>&, bool, config::Profile&) {
               ++tenant_choices_;
               return Ok();
             }});
  }

  GlobalOptions globals_;
  bool debug_ = false;
  // The profile the run chose for the error report; "-" while none.
  std::string selected_ = "-";
  TempHome home_;
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
  ScopedEnv token_env_{"QUORIX_IAM_TOKEN", nullptr};
  std::shared_ptr<FakePrompter> prompter_ = std::make_shared<FakePrompter>();
  std::ostringstream out_, err_;
  int tenant_choices_ = 0;
};

TEST_F(CreateUpdateRunTest, AnInterruptedQuestionEndsTheRunAndSavesNothing) {
  prompter_->Answer("fresh");           // the name
  prompter_->Answer("api.fresh.test");  // the endpoint; the auth type is not answered
  EXPECT_THAT(Run(Options(std::nullopt, false, "", "", true)), IsErrorWithMessage("^C"));
  EXPECT_THAT(prompter_->questions(),
              ElementsAre("Profile name []", "Set api endpoint [api.quorix.cloud]",
                          "Select authorization type []"));
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
  EXPECT_EQ(out_.str(), "");
}

TEST_F(CreateUpdateRunTest, UpdateWithATokenFileAsksTenantAndParentWithTheStoredOnes) {
  WriteFile(ConfigPath(),
            "default: t\nprofiles:\n    t:\n        endpoint: api.t.test\n"
            "        token-file: /tmp/token\n        tenant-id: tenant-old\n"
            "        parent-id: project-old\n");
  prompter_->Answer("tenant-new");
  prompter_->Answer("project-new");
  ASSERT_THAT(Run(Options("t", true, "api.t.test", "/tmp/token", false)), IsOk()) << err_.str();
  EXPECT_THAT(prompter_->questions(),
              ElementsAre("Set Tenant ID [tenant-old]", "Set Parent ID [project-old]"));
  EXPECT_EQ(tenant_choices_, 0) << "the lists are for runs that asked something before";
  const std::string saved = ReadFile(ConfigPath()).value_or("");
  EXPECT_THAT(saved, HasSubstr("tenant-id: tenant-new\n"));
  EXPECT_THAT(saved, HasSubstr("parent-id: project-new\n"));
  EXPECT_EQ(out_.str(), "profile \"t\" configured and activated\n");
}

// The name given twice: the same name is one name; two names are refused before anything
// is read or asked, as either one would be left unused.
TEST_F(CreateUpdateRunTest, AnArgumentAndAnotherProfileFlagAreRefused) {
  globals_.profile = "flagged";
  Status s = Run(Options("argued", false, "api.a.test", "t", true));
  EXPECT_THAT(s, IsErrorWithMessage("profile names from positional argument and from --profile "
                                    "are different: \"argued\" and \"flagged\""));
  EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
  EXPECT_THAT(prompter_->questions(), ::testing::IsEmpty());

  EXPECT_EQ(selected_, "-");

  ASSERT_THAT(Run(Options("flagged", false, "api.a.test", "t", true)), IsOk()) << err_.str();
  EXPECT_THAT(ReadFile(ConfigPath()).value_or(""), HasSubstr("default: flagged\n"));
  EXPECT_EQ(selected_, "-") << "--profile already names it";

  // The argument alone names the profile of the whole run.
  globals_.profile.clear();
  ASSERT_THAT(Run(Options("argued", false, "api.a.test", "t", true)), IsOk()) << err_.str();
  EXPECT_EQ(selected_, "argued");
  EXPECT_THAT(ReadFile(ConfigPath()).value_or(""), HasSubstr("default: argued\n"));
}

TEST_F(CreateUpdateRunTest, TheDebugLineGoesToTheRunsErrorStream) {
  debug_ = true;
  ASSERT_THAT(Run(Options("d", false, "api.d.test", "t", true)), IsOk());
  EXPECT_THAT(err_.str(), HasSubstr("config loaded from "));
  EXPECT_EQ(out_.str(), "profile \"d\" configured and activated\n");
}

TEST(CreateUpdateOptionsTest, EachFlagLandsInItsFieldAndTheNameComesFromTheArgument) {
  struct Case {
    std::vector<std::string> argv;
    bool update;
    std::optional<std::string> name;
    std::string CreateUpdateFlags::*field;
    std::string value;
  };
  using F = CreateUpdateFlags;
  for (const Case& c : std::vector<Case>{
           {{}, false, std::nullopt, &F::endpoint, ""},
           {{"dev"}, true, "dev", &F::endpoint, ""},
           {{"--endpoint", "api.example.test", "dev"},
            false,
            "dev",
            &F::endpoint,
            "api.example.test"},
           {{"--parent-id=project-e00p"}, false, std::nullopt, &F::parent_id, "project-e00p"},
           {{"--tenant-id", "tenant-e00t"}, false, std::nullopt, &F::tenant_id, "tenant-e00t"},
           {{"--federation-endpoint", "auth.example.test"},
            false,
            std::nullopt,
            &F::federation_endpoint,
            "auth.example.test"},
           {{"--federation-id", "federation-e00f"},
            false,
            std::nullopt,
            &F::federation_id,
            "federation-e00f"},
           {{"--service-account-id", "sa", "--public-key-id", "pk"},
            false,
            std::nullopt,
            &F::public_key_id,
            "pk"},
           {{"--service-account-id", "sa", "--private-key-file", "/k"},
            false,
            std::nullopt,
            &F::private_key_file,
            "/k"},
           {{"--service-account-id", "sa", "--private-key-file-path", "/k"},
            false,
            std::nullopt,
            &F::private_key_file_path,
            "/k"},
           {{"--service-account-file", "/c.json"},
            false,
            std::nullopt,
            &F::service_account_file,
            "/c.json"},
           {{"--service-account-file-path", "/c.json"},
            false,
            std::nullopt,
            &F::service_account_file_path,
            "/c.json"},
           {{"--service-account-id", "sa", "--federated-subject-credentials-file-path", "/s"},
            false,
            std::nullopt,
            &F::federated_subject_credentials_file_path,
            "/s"},
           {{"--token-file", "/t"}, false, std::nullopt, &F::token_file, "/t"},
           {{"--token-endpoint", "https://t.example.test"},
            false,
            std::nullopt,
            &F::token_endpoint,
            "https://t.example.test"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseCreateUpdateOptions(c.argv, c.update);
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->update, c.update);
    EXPECT_EQ(options->name, c.name);
    EXPECT_EQ(options->flags.*c.field, c.value);
    EXPECT_FALSE(options->flags.skip_auth);
  }
  auto skip = ParseCreateUpdateOptions(std::vector<std::string>{"--skip-auth"}, false);
  ASSERT_THAT(skip, IsOk());
  EXPECT_TRUE(skip->flags.skip_auth);
}

TEST(CreateUpdateOptionsTest, BadValuesAndFlagsThatDoNotGoTogetherAreRefused) {
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--skip-auth=sometimes"}, "invalid argument \"sometimes\" for \"--skip-auth\""},
           {{"--endpoint"}, "flag needs an argument: --endpoint"},
           {{"--token-file", "/t", "--token-endpoint", "e"},
            "please use --token-file flag without token-endpoint"},
           {{"--token-endpoint", "e", "--federation-id", "f"},
            "please use --token-endpoint flag without federation"},
           {{"--federation-id", "f", "--service-account-file", "/c"},
            "please use flags only for one type of authorization"},
           {{"--service-account-id", "sa", "--service-account-file", "/c"},
            "please use --service-account-file[-path] flag alone"},
           {{"--service-account-id", "sa", "--public-key-id", "pk",
             "--federated-subject-credentials-file-path", "/s"},
            "please use --federated-subject-credentials-file-path or private key related flags"},
           {{"--private-key-file", "/k"}, "please provide --service-account-id flag"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseCreateUpdateOptions(c.argv, false);
    ASSERT_FALSE(options);
    EXPECT_THAT(options.error().Message(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorix::cli::profile
