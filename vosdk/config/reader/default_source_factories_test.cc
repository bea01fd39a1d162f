// Credential resolution with the real sources: which chain a profile and the environment
// lead to, which key or credential that chain presents, and every resolution error.
#include "vosdk/config/reader/default_source_factories.h"

#include <cxxabi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/testing/fake_exchange_client.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/token_exchange.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/reader/testing/reader_test_util.h"

namespace vosdk::config::reader {
namespace {

using config::testing::ScopedEnv;
using config::testing::WriteFile;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;

// The chain from the outside in: each source's type, with its name when it has one.
std::string Chain(const std::shared_ptr<auth::BearerTokener>& outermost) {
  std::string out;
  for (auth::BearerTokener* t = outermost.get(); t != nullptr;) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*t).name(), nullptr, nullptr, &status);
    std::string type = status == 0 ? demangled : typeid(*t).name();
    std::free(demangled);
    if (size_t colon = type.rfind("::"); colon != std::string::npos) type.erase(0, colon + 2);
    if (!out.empty()) out += " > ";
    out += type;
    if (auto* named = dynamic_cast<auth::NamedTokener*>(t)) out += "[" + named->Name() + "]";
    auto* wrapper = dynamic_cast<auth::Wrapper*>(t);
    t = wrapper != nullptr ? wrapper->Unwrap().get() : nullptr;
  }
  return out;
}

// Whether `jwt` carries a signature that `public_pem` verifies.
bool SignedBy(const std::string& jwt, const std::string& public_pem) {
  const size_t dot = jwt.rfind('.');
  if (dot == std::string::npos) return false;
  std::string b64 = jwt.substr(dot + 1);
  for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
  const size_t pad = (4 - b64.size() % 4) % 4;
  b64.append(pad, '=');
  std::string signature(b64.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(signature.data()),
                                reinterpret_cast<const unsigned char*>(b64.data()),
                                static_cast<int>(b64.size()));
  if (n < 0) return false;
  signature.resize(static_cast<size_t>(n) - pad);
  BIO* bio = BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  const bool valid = key != nullptr &&
                     EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                     EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()),
                                      signature.size(),
                                      reinterpret_cast<const unsigned char*>(jwt.data()), dot) == 1;
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(key);
  return valid;
}

std::string YamlQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

class ResolutionTest : public testing::ReaderTest {
 protected:
  // Three keys: inline in the profile, in a key file, and in a credentials file.
  static const auth::testing::TestKey& InlineKey() {
    static const auth::testing::TestKey key = auth::testing::NewRSAKey();
    return key;
  }
  static const auth::testing::TestKey& FileKey() {
    static const auth::testing::TestKey key = auth::testing::NewRSAKey();
    return key;
  }
  static const auth::testing::TestKey& CredentialsFileKey() {
    static const auth::testing::TestKey key = auth::testing::NewRSAKey();
    return key;
  }

  ResolutionTest() {
    WriteFile(home.Path("keys/sa.pem"), FileKey().pkcs8_pem);
    std::string escaped;
    for (char c : CredentialsFileKey().pkcs1_pem)
      escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    WriteFile(home.Path("keys/sa.json"),
              R"({"subject-credentials":{"type":"JWT","alg":"RS256","private-key":")" + escaped +
                  R"(","kid":"key-from-file","iss":"sa-from-file","sub":"sa-from-file"}})");
    WriteFile(home.Path("keys/fed.jwt"), "outside.jwt.credential\n");
    WriteFile(home.Path("token"), "file-token\n");
  }

  // A loaded reader with the real factories over the one profile `keys`.
  std::shared_ptr<ConfigReader> Loaded(const std::string& keys,
                                       std::vector<std::shared_ptr<const Option>> extra = {}) {
    WriteConfig("profiles:\n  p:\n" + keys);
    std::vector<std::shared_ptr<const Option>> options = {
        WithSourceFactories(DefaultSourceFactories()),
        WithDeferredClientFunc(
            [client =
                 client]() -> quorix::Result<std::shared_ptr<auth::TokenExchangeServiceClient>> {
              return std::shared_ptr<auth::TokenExchangeServiceClient>(client);
            })};
    options.insert(options.end(), extra.begin(), extra.end());
    auto reader = Make(std::move(options));
    EXPECT_THAT(reader->Load({}), IsOk());
    return reader;
  }

  std::shared_ptr<auth::testing::FakeExchangeClient> client =
      std::make_shared<auth::testing::FakeExchangeClient>();
};

TEST_F(ResolutionTest, TheEnvironmentAndTheProfileChooseTheSource) {
  const std::string sa = "    service-account-id: sa-1\n";
  const std::string kid = "    public-key-id: key-1\n";
  const std::string pk = "    private-key: " + YamlQuoted(InlineKey().pkcs8_pem) + "\n";
  const std::string pkf = "    private-key-file-path: ~/keys/sa.pem\n";
  const std::string cf = "    service-account-credentials-file-path: ~/keys/sa.json\n";
  // The federated credentials path is taken as written ("~" is not expanded).
  const std::string fsc =
      "    federated-subject-credentials-file-path: " + home.Path("keys/fed.jwt") + "\n";
  const std::string service_account = "    auth-type: service account\n";
  const std::string federation =
      "    auth-type: federation\n    federation-endpoint: auth.example.net\n"
      "    federation-id: fed-1\n";
  enum Presents { kNothing, kInlineKey, kFileKey, kCredentialsFileKey, kFederatedCredential };
  struct Case {
    const char* env;  // QUORIX_IAM_TOKEN, or null
    std::string profile;
    std::vector<std::shared_ptr<const Option>> options;
    std::string chain;
    Presents presents = kNothing;
  };
  const std::string sa_chain =
      "RenewableFileCachedTokener[service-account/sa-1/key-1] > "
      "NameWrapper[service-account/sa-1/key-1] > ExchangeableBearerTokener";
  for (const Case& c : std::vector<Case>{
           // The variable wins over every key of the profile, and blank counts as unset.
           {"  env-token \n",
            "    token-file: ~/token\n" + service_account + sa + kid + pkf,
            {},
            "InstrumentedBearerTokener > StaticBearerToken"},
           {" \t", "    token-file: ~/token\n", {}, "FileTokener > FileTokenReader"},
           // The token file, then the endpoint, then the auth type.
           {nullptr,
            "    token-file: ~/token\n    token-endpoint: http://127.0.0.1:1/t\n" + federation,
            {WithClientID("cli")},
            "FileTokener > FileTokenReader"},
           {nullptr,
            "    token-endpoint: http://127.0.0.1:1/t\n" + service_account + sa + kid + pkf,
            {},
            "IMDSTokenizer"},
           {nullptr,
            federation,
            {WithClientID("cli")},
            "InAppSyncTokener > RenewableFileCachedTokener[federation/auth.example.net/fed-1/p] > "
            "FederationTokener[federation/auth.example.net/fed-1/p]"},
           // The service-account variants.
           {nullptr, service_account + sa + kid + pkf, {}, sa_chain, kFileKey},
           {nullptr, service_account + sa + kid + pk, {}, sa_chain, kInlineKey},
           {nullptr, service_account + sa + kid + pk + pkf, {}, sa_chain, kInlineKey},
           {nullptr, service_account + sa + kid + pkf + fsc, {}, sa_chain, kFileKey},
           {nullptr,
            service_account + cf,
            {},
            "RenewableFileCachedTokener[service-account/sa-from-file/key-from-file] > "
            "NameWrapper[service-account/sa-from-file/key-from-file] > ExchangeableBearerTokener",
            kCredentialsFileKey},
           {nullptr,
            service_account + cf + pk,
            {},
            "RenewableFileCachedTokener[service-account/sa-from-file/key-from-file] > "
            "NameWrapper[service-account/sa-from-file/key-from-file] > ExchangeableBearerTokener",
            kCredentialsFileKey},
           {nullptr,
            service_account + sa + fsc,
            {},
            "RenewableFileCachedTokener[federated-credentials/sa-1/" + home.Path("keys/fed.jwt") +
                "] > NameWrapper[federated-credentials/sa-1/" + home.Path("keys/fed.jwt") +
                "] > ExchangeableBearerTokener",
            kFederatedCredential},
       }) {
    ScopedEnv token("QUORIX_IAM_TOKEN", c.env);
    // Rows share account names: each starts without the tokens an earlier row cached.
    std::filesystem::remove(home.Path(".quorix/credentials.yaml"));
    auto reader = Loaded(c.profile, c.options);
    quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
    ASSERT_THAT(creds, IsOk()) << c.profile;
    EXPECT_EQ(Chain(*creds), c.chain) << c.profile;
    if (c.presents == kNothing) continue;
    // The chain presents the key or credential it was built for.
    const size_t before = client->Requests().size();
    quorix::Result<auth::BearerToken> t = (*creds)->BearerToken({});
    ASSERT_THAT(t, IsOk()) << c.profile;
    EXPECT_TRUE(std::filesystem::exists(home.Path(".quorix/credentials.yaml")));
    ASSERT_EQ(client->Requests().size(), before + 1) << c.profile;
    const auto request = client->Requests().back();
    EXPECT_TRUE(client->AuthDisabled().back());
    switch (c.presents) {
      case kInlineKey:
        EXPECT_TRUE(SignedBy(request.subject_token(), InlineKey().public_pem)) << c.profile;
        break;
      case kFileKey:
        EXPECT_TRUE(SignedBy(request.subject_token(), FileKey().public_pem)) << c.profile;
        break;
      case kCredentialsFileKey:
        EXPECT_TRUE(SignedBy(request.subject_token(), CredentialsFileKey().public_pem))
            << c.profile;
        break;
      case kFederatedCredential:
        EXPECT_EQ(request.subject_token(), "sa-1");
        EXPECT_EQ(request.actor_token(), "outside.jwt.credential");  // the line break trimmed
        EXPECT_EQ(request.actor_token_type(), auth::kJWTTokenType);
        break;
      case kNothing:
        break;
    }
  }
  // The inline key is never logged.
  for (const std::string& line : logs->Lines())
    EXPECT_THAT(line, ::testing::Not(HasSubstr("PRIVATE KEY")));
}

TEST_F(ResolutionTest, ImpersonationWrapsAnyChainWithTheOptionBeforeTheProfile) {
  ScopedEnv token("QUORIX_IAM_TOKEN", "env-token");
  auto reader = Loaded("    impersonate-service-account-id: sa-from-profile\n",
                       {WithImpersonate("sa-from-option")});
  quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
  ASSERT_THAT(creds, IsOk());
  quorix::Result<std::shared_ptr<auth::BearerTokener>> wrapped =
      reader->AddImpersonationIfSet({}, *creds);
  ASSERT_THAT(wrapped, IsOk());
  EXPECT_EQ(
      Chain(*wrapped),
      "CachedServiceTokener > ExchangeImpersonatedBearerTokener > InstrumentedBearerTokener > "
      "StaticBearerToken");
  quorix::Result<auth::BearerToken> t = (*wrapped)->BearerToken({});
  ASSERT_THAT(t, IsOk());
  ASSERT_EQ(client->Requests().size(), 1u);
  EXPECT_EQ(client->Requests()[0].subject_token(), "sa-from-option");
  EXPECT_EQ(client->Requests()[0].actor_token(), "env-token");
  EXPECT_EQ(Chain(*Loaded("    endpoint: e\n")->AddImpersonationIfSet({}, *creds)), Chain(*creds));
}

TEST_F(ResolutionTest, EveryResolutionErrorHasItsText) {
  const std::string incomplete =
      "incomplete service account configuration: provide either (service-account-id, "
      "federated-subject-credentials-file-path) OR (service-account-credentials-file-path) OR "
      "(service-account-id, public-key-id and one of private-key / private-key-file-path)";
  WriteFile(home.Path("keys/broken.json"), "{not json");
  struct Case {
    std::string profile;
    std::vector<std::shared_ptr<const Option>> options;
    std::string error;
    bool config_error = false;
  };
  const std::string service_account = "    auth-type: service account\n";
  for (const Case& c : std::vector<Case>{
           {"    token-file: ~bob/token\n",
            {},
            "create token file reader \"~bob/token\": expand home: cannot expand user-specific "
            "home dir"},
           {"    auth-type: Federation\n", {}, "config: unsupported auth type: Federation", true},
           {"    auth-type: service-account\n",
            {},
            "config: unsupported auth type: service-account",
            true},
           {"    endpoint: e\n", {}, "config: unsupported auth type: ", true},
           {"    auth-type: federation\n", {}, "missing client ID for federation auth"},
           {service_account + "    service-account-id: sa-1\n", {}, incomplete},
           {service_account + "    service-account-id: sa-1\n    public-key-id: k\n"
                              "    federated-subject-credentials-file-path: ~/keys/fed.jwt\n",
            {},
            incomplete},
           {service_account + "    service-account-credentials-file-path: ~/keys/sa.json\n"
                              "    service-account-id: sa-1\n",
            {},
            incomplete},
           {service_account + "    service-account-credentials-file-path: ~/keys/missing.json\n",
            {},
            "parse service account credentials file: lstat " + home.Path("keys/missing.json") +
                ": no such file or directory"},
           {service_account + "    service-account-credentials-file-path: ~/keys/broken.json\n",
            {},
            "parse service account credentials file: "},
       }) {
    auto reader = Loaded(c.profile, c.options);
    quorix::Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials({});
    if (c.error.ends_with(": ")) {
      EXPECT_THAT(creds, IsErrorWithMessage(::testing::StartsWith(c.error))) << c.profile;
      if (c.config_error) {
        EXPECT_THAT(creds, IsErrorWithMessage(c.error)) << c.profile;
      }
    } else {
      EXPECT_THAT(creds, IsErrorWithMessage(c.error)) << c.profile;
    }
    if (c.config_error) {
      EXPECT_THAT(creds, IsErrorKind<ConfigError>()) << c.profile;
    }
  }
  // Without the SDK's client function (a reader used outside an SDK).
  WriteConfig("profiles:\n  p:\n" + service_account +
              "    service-account-credentials-file-path: ~/keys/sa.json\n");
  auto bare = Make({WithSourceFactories(DefaultSourceFactories())});
  ASSERT_THAT(bare->Load({}), IsOk());
  EXPECT_THAT(bare->GetCredentials({}), IsErrorWithMessage("deferred client function is not set"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve unknown error"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve service-account error"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve federation error"));
  EXPECT_THAT(metrics->Events(), ::testing::Contains("CredentialsResolve token-file error"));
}

}  // namespace
}  // namespace vosdk::config::reader
