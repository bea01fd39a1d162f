#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/cached_tokener.h"
#include "vosdk/auth/file_cached_tokener.h"
#include "vosdk/auth/file_tokener.h"
#include "vosdk/auth/imds_tokenizer.h"
#include "vosdk/auth/instrumented_tokener.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/testing/scripted_tokener.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/reader/testing/reader_test_util.h"

namespace vosdk::config::reader {
namespace {

using config::testing::ScopedEnv;
using config::testing::WriteFile;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReaderTest;

class CredentialsTest : public ReaderTest {
 protected:
  // A loaded reader over a file with the one profile `keys` (YAML lines of the profile).
  std::shared_ptr<ConfigReader> Loaded(const std::string& keys,
                                       std::vector<std::shared_ptr<const Option>> options = {}) {
    WriteConfig("profiles:\n  p:\n" + keys);
    auto reader = Make(std::move(options));
    EXPECT_THAT(reader->Load({}), IsOk());
    return reader;
  }
  // Factories that record what they were asked for and make scripted sources.
  SourceFactories Factories() {
    SourceFactories f;
    f.federation =
        [this](const FederationParams& p) -> quorix::Result<std::shared_ptr<auth::NamedTokener>> {
      federation_calls.push_back(p);
      auto source = std::make_shared<auth::testing::TypedScriptedTokener>("federation");
      source->name = "federation/" + p.federation_id + "/" + p.profile_name;
      return std::shared_ptr<auth::NamedTokener>(source);
    };
    f.service_account =
        [this](
            const ServiceAccountParams& p) -> quorix::Result<std::shared_ptr<auth::NamedTokener>> {
      variants.push_back(p.variant);
      if (p.variant == ServiceAccountVariant::kFederatedCredentials) {
        return std::shared_ptr<auth::NamedTokener>(auth::NewTypedNameWrapper(
            "federated-credentials/" + p.profile.service_account_id + "/" +
                p.profile.federated_subject_credentials_file_path,
            "federated-credentials", std::make_shared<auth::testing::ScriptedTokener>()));
      }
      return std::shared_ptr<auth::NamedTokener>(auth::NewTypedNameWrapper(
          "service-account/" + p.profile.service_account_id + "/" + p.profile.public_key_id,
          "service-account", std::make_shared<auth::testing::ScriptedTokener>()));
    };
    f.impersonation =
        [this](const std::string& account, std::shared_ptr<auth::BearerTokener> source,
               const DeferredClientFunc&) -> quorix::Result<std::shared_ptr<auth::BearerTokener>> {
      impersonated.push_back(account);
      return source;
    };
    return f;
  }
  static std::shared_ptr<const Option> Deferred() {
    return WithDeferredClientFunc(
        []() -> quorix::Result<std::shared_ptr<auth::TokenExchangeServiceClient>> {
          return quorix::Fail("SDK is not initialized");
        });
  }

  std::vector<FederationParams> federation_calls;
  std::vector<ServiceAccountVariant> variants;
  std::vector<std::string> impersonated;
};

TEST_F(CredentialsTest, TheTokenVariableWinsOverEveryProfileKey) {
  ScopedEnv token("QUORIX_IAM_TOKEN", "  v1.env.token \n");
  auto reader = Loaded("    token-file: ~bob/unreadable\n    auth-type: nonsense\n");
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  EXPECT_NE(dynamic_cast<auth::InstrumentedBearerTokener*>(creds->get()), nullptr);
  EXPECT_EQ(auth::TypeOfTokener(creds->get()), "static");
  EXPECT_EQ((*creds)->BearerToken({})->token, "v1.env.token");
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve env success"));
  EXPECT_THAT(logs->Matching("loading token from environment variable"),
              ElementsAre(HasSubstr("env=QUORIX_IAM_TOKEN")));
}

TEST_F(CredentialsTest, ABlankTokenVariableIsUnset) {
  ScopedEnv token("QUORIX_IAM_TOKEN", " \t ");
  WriteFile(home.Path("tok"), "from-file\n");
  auto creds = Loaded("    token-file: ~/tok\n")->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  EXPECT_EQ((*creds)->BearerToken({})->token, "from-file");
}

// The variable is trimmed as a token file is, Unicode's white space too; a token no call
// can carry is refused by the source, naming the variable, and the profile is not read.
TEST_F(CredentialsTest, TheTokenVariableIsTrimmedAsATokenFileIsThenChecked) {
  WriteFile(home.Path("tok"), "from-file\n");
  for (const auth::testing::TokenText& t : auth::testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    if (t.text.find('\0') != std::string::npos) continue;  // no variable holds a NUL
    ScopedEnv token("QUORIX_IAM_TOKEN", t.text.c_str());
    auto creds = Loaded("    token-file: ~/tok\n")->GetCredentials({});
    ASSERT_THAT(creds, IsOk());
    quorix::Result<auth::BearerToken> sent = (*creds)->BearerToken({});
    if (t.trimmed_fault.empty()) {
      EXPECT_EQ(sent.value_or(auth::BearerToken{}).token, auth::testing::kTokenInside);
    } else if (t.trimmed_fault == auth::testing::kEmptyFault) {
      EXPECT_EQ(sent.value_or(auth::BearerToken{}).token, "from-file");  // as if unset
    } else {
      EXPECT_THAT(sent, IsErrorWithMessage("QUORIX_IAM_TOKEN: " + t.trimmed_fault));
    }
  }
}

TEST_F(CredentialsTest, ATokenFileWinsOverTheEndpointAndTheAuthType) {
  WriteFile(home.Path("tok"), "  file-token\r\n");
  auto reader = Loaded(
      "    token-file: ~/tok\n    token-endpoint: http://127.0.0.1:1/x\n    auth-type: "
      "federation\n");
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  EXPECT_NE(dynamic_cast<auth::FileTokener*>(creds->get()), nullptr);
  EXPECT_EQ((*creds)->BearerToken({})->token, "file-token");
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve token-file success"));
}

TEST_F(CredentialsTest, ATokenFileThatCannotBeExpandedFails) {
  EXPECT_THAT(Loaded("    token-file: ~bob/tok\n")->GetCredentials({}),
              IsErrorWithMessage("create token file reader \"~bob/tok\": expand home: cannot "
                                 "expand user-specific home dir"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve token-file error"));
}

TEST_F(CredentialsTest, ATokenEndpointGivesTheMetadataSource) {
  auth::testing::HttpTestServer metadata([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"access_token": "imds-token"})", "application/json");
  });
  auto reader = Loaded("    token-endpoint: " + metadata.Url("/v1/iam/sa/token") +
                       "\n    auth-type: federation\n");
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  EXPECT_EQ(auth::TypeOfTokener(creds->get()), "imds");
  EXPECT_EQ((*creds)->BearerToken({})->token, "imds-token");
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve imds success"));
}

TEST_F(CredentialsTest, OnlyTheTwoAuthTypesAreSupported) {
  for (const char* type : {"Federation", "service-account", "\"\""}) {
    auto reader = Loaded(std::string("    auth-type: ") + type + "\n");
    quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
    EXPECT_THAT(creds, IsErrorKind<ConfigError>());
    EXPECT_THAT(creds, IsErrorWithMessage(std::string("config: unsupported auth type: ") +
                                          (std::string(type) == "\"\"" ? "" : type)));
  }
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve unknown error"));
}

TEST_F(CredentialsTest, FederationNeedsAClientIDAndIsFileCachedAndSerialised) {
  EXPECT_THAT(Loaded("    auth-type: federation\n")->GetCredentials({}),
              IsErrorWithMessage("missing client ID for federation auth"));
  EXPECT_THAT(Loaded("    auth-type: federation\n", {WithClientID("cli")})->GetCredentials({}),
              IsErrorWithMessage("federation sign-in is not available"));

  auto reader = Loaded(
      "    auth-type: federation\n    federation-endpoint: auth.example.net\n    federation-id: "
      "fed-1\n",
      {WithClientID("cli"), WithSourceFactories(Factories())});
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  auto* sync = dynamic_cast<auth::InAppSyncTokener*>(creds->get());
  ASSERT_NE(sync, nullptr);
  auto* cached = dynamic_cast<auth::RenewableFileCachedTokener*>(sync->Unwrap().get());
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Name(), "federation/fed-1/p");
  EXPECT_EQ(auth::TypeOfTokener(creds->get()), "federation");
  ASSERT_EQ(federation_calls.size(), 1u);
  EXPECT_EQ(federation_calls[0].client_id, "cli");
  EXPECT_EQ(federation_calls[0].federation_endpoint, "auth.example.net");
  EXPECT_EQ(federation_calls[0].profile_name, "p");
  // The option list: the reader's logger first, then the auth options (the metrics).
  ASSERT_EQ(federation_calls[0].options.size(), 2u);
  EXPECT_NE(dynamic_cast<const auth::LoggerOption*>(federation_calls[0].options[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const auth::MetricsOption*>(federation_calls[0].options[1].get()),
            nullptr);
  EXPECT_THAT(
      logs->Matching("using federation authentication"),
      ::testing::Contains(HasSubstr(
          "client_id=cli federation_endpoint=auth.example.net federation_id=fed-1 profile=p")));
}

TEST_F(CredentialsTest, AServiceAccountNeedsTheSDKsClientFunction) {
  EXPECT_THAT(
      Loaded("    auth-type: service account\n    service-account-credentials-file-path: /x.json\n")
          ->GetCredentials({}),
      IsErrorWithMessage("deferred client function is not set"));
}

TEST_F(CredentialsTest, TheServiceAccountVariantFollowsTheKeysGiven) {
  struct Case {
    std::string keys;
    std::optional<ServiceAccountVariant> variant;  // none: incomplete
    std::string warning;
  };
  const std::string sa = "    service-account-id: sa-1\n";
  const std::string kid = "    public-key-id: key-1\n";
  const std::string pk = "    private-key: PEM\n";
  const std::string pkf = "    private-key-file-path: /k.pem\n";
  const std::string cf = "    service-account-credentials-file-path: /c.json\n";
  const std::string fsc = "    federated-subject-credentials-file-path: ~/fed.jwt\n";
  for (const Case& c : std::vector<Case>{
           {sa + fsc, ServiceAccountVariant::kFederatedCredentials, ""},
           {sa + kid + fsc, std::nullopt, ""},
           {sa + kid + pk + fsc, ServiceAccountVariant::kInlineKey,
            "federated subject credentials file is ignored because key-based credentials are used"},
           {cf, ServiceAccountVariant::kCredentialsFile, ""},
           {cf + sa, std::nullopt, ""},
           {cf + kid, std::nullopt, ""},
           {cf + pk, ServiceAccountVariant::kCredentialsFile,
            "ignoring inline parameters or file private key because service account credentials "
            "file is provided"},
           {sa + kid + pk + pkf, ServiceAccountVariant::kInlineKey,
            "ignoring file private key because inline private key is provided"},
           {sa + kid + pkf, ServiceAccountVariant::kKeyFile, ""},
           {sa, std::nullopt, ""},
           {sa + kid, std::nullopt, ""},
           {"", std::nullopt, ""},
       }) {
    variants.clear();
    auto reader = Loaded("    auth-type: service account\n" + c.keys,
                         {Deferred(), WithSourceFactories(Factories())});
    const size_t warnings_before = logs->Matching("level=WARN").size();
    quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
    if (!c.variant) {
      EXPECT_THAT(
          creds,
          IsErrorWithMessage(
              "incomplete service account configuration: provide either (service-account-id, "
              "federated-subject-credentials-file-path) OR (service-account-credentials-file-path) "
              "OR "
              "(service-account-id, public-key-id and one of private-key / private-key-file-path)"))
          << c.keys;
      EXPECT_TRUE(variants.empty());
      continue;
    }
    ASSERT_THAT(creds, IsOk()) << c.keys;
    EXPECT_THAT(variants, ElementsAre(*c.variant)) << c.keys;
    auto* cached = dynamic_cast<auth::RenewableFileCachedTokener*>(creds->get());
    ASSERT_NE(cached, nullptr);
    const std::vector<std::string> warnings = logs->Matching("level=WARN");
    if (c.warning.empty()) {
      EXPECT_EQ(warnings.size(), warnings_before) << c.keys;
    } else {
      ASSERT_EQ(warnings.size(), warnings_before + 1) << c.keys;
      EXPECT_THAT(warnings.back(), HasSubstr(c.warning));
    }
  }
  // The federated variant is cached under its own name, with its own kind; the label of
  // the resolution is "service-account" for every variant.
  auto reader = Loaded("    auth-type: service account\n" + sa + fsc,
                       {Deferred(), WithSourceFactories(Factories())});
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  EXPECT_EQ(dynamic_cast<auth::NamedTokener*>(creds->get())->Name(),
            "federated-credentials/sa-1/~/fed.jwt");
  EXPECT_EQ(auth::TypeOfTokener(creds->get()), "federated-credentials");
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve service-account success"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve service-account error"));
  // The inline key is never logged.
  for (const std::string& line : logs->Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("PEM")));
}

TEST_F(CredentialsTest, NothingIsKeptAfterAFailure) {
  int calls = 0;
  SourceFactories f;
  f.service_account =
      [&](const ServiceAccountParams&) -> quorix::Result<std::shared_ptr<auth::NamedTokener>> {
    ++calls;
    return quorix::Fail(
        "parse service account credentials file: open /c.json: no such file or directory");
  };
  auto reader =
      Loaded("    auth-type: service account\n    service-account-credentials-file-path: /c.json\n",
             {Deferred(), WithSourceFactories(f)});
  EXPECT_THAT(reader->GetCredentials({}),
              IsErrorWithMessage(HasSubstr("parse service account credentials file: ")));
  EXPECT_THAT(reader->GetCredentials({}), ::testing::Not(IsOk()));
  EXPECT_EQ(calls, 2);
}

TEST_F(CredentialsTest, ImpersonationComesFromTheOptionElseTheProfile) {
  ScopedEnv token("QUORIX_IAM_TOKEN", "t");
  auto plain = Loaded("    endpoint: e\n");
  auto source = *plain->GetCredentials({});
  EXPECT_EQ(*plain->AddImpersonationIfSet({}, source), source);
  EXPECT_EQ(*plain->AddImpersonationIfSet({}, nullptr), nullptr);

  auto from_profile = Loaded("    impersonate-service-account-id: sa-profile\n",
                             {WithSourceFactories(Factories())});
  quorix::Result<std::shared_ptr<auth::BearerTokener>> wrapped =
      from_profile->AddImpersonationIfSet({}, source);
  ASSERT_THAT(wrapped, IsOk());
  auto* cached = dynamic_cast<auth::CachedServiceTokener*>(wrapped->get());
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Unwrap(), source);
  auto from_option = Loaded("    impersonate-service-account-id: sa-profile\n",
                            {WithSourceFactories(Factories()), WithImpersonate("sa-option")});
  ASSERT_THAT(from_option->AddImpersonationIfSet({}, source), IsOk());
  EXPECT_THAT(impersonated, ElementsAre("sa-profile", "sa-option"));
  EXPECT_THAT(logs->Matching("impersonating service account"),
              ElementsAre(HasSubstr("service_account_id=sa-profile"),
                          HasSubstr("service_account_id=sa-option")));
  EXPECT_THAT(Loaded("    impersonate-service-account-id: sa\n")->AddImpersonationIfSet({}, source),
              IsErrorWithMessage("impersonation is not available"));
}

TEST_F(CredentialsTest, WithoutAProfileOnlyTheVariableServes) {
  auto reader = Make();
  EXPECT_THAT(reader->GetCredentials({}), IsErrorWithMessage("no profile selected"));
  ScopedEnv token("QUORIX_IAM_TOKEN", "t");
  EXPECT_THAT(reader->GetCredentials({}), IsOk());
}

}  // namespace
}  // namespace vosdk::config::reader
