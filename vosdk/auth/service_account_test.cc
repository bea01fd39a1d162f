#include "vosdk/auth/service_account.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <thread>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::auth {
namespace {

using config::testing::TempHome;
using config::testing::WriteFile;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const testing::TestKey& Key() {
  static const testing::TestKey key = testing::NewRSAKey();
  return key;
}

std::string Credentials(std::string_view inner) {
  return std::string(R"({"subject-credentials":{)") + std::string(inner) + "}}";
}

std::string Escaped(std::string pem) {
  std::string out;
  for (char c : pem) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

TEST(PrivateKeyPEM, AcceptsPKCS1AndPKCS8UnderAnyLabelAndRefusesTheRest) {
  const testing::TestKey& rsa = Key();
  std::string relabelled = rsa.pkcs1_pem;
  relabelled.replace(relabelled.find("RSA PRIVATE KEY"), 15, "SOMETHING ELSE");
  relabelled.replace(relabelled.rfind("RSA PRIVATE KEY"), 15, "SOMETHING ELSE");
  for (const std::string& pem :
       {rsa.pkcs1_pem, rsa.pkcs8_pem, "preamble text\n" + rsa.pkcs8_pem, relabelled}) {
    quorix::Result<PrivateKey> key = ParseRSAPrivateKeyFromPEM(pem);
    ASSERT_THAT(key, IsOk()) << pem;
    EXPECT_EQ(EVP_PKEY_get_base_id(key->get()), EVP_PKEY_RSA);
  }
  EXPECT_THAT(ParseRSAPrivateKeyFromPEM(testing::NewECKey().pkcs8_pem),
              IsErrorWithMessage("key is not a valid RSA private key"));
  for (const std::string& pem :
       {std::string(), std::string("not a key"), rsa.public_pem.substr(5)}) {
    EXPECT_THAT(ParseRSAPrivateKeyFromPEM(pem),
                IsErrorWithMessage("invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"));
  }
  // A block of other bytes fails in the PKCS #8 decoder.
  EXPECT_THAT(ParseRSAPrivateKeyFromPEM(rsa.public_pem),
              IsErrorWithMessage(StartsWith("x509: failed to parse private key")));
  std::string encrypted = rsa.pkcs1_pem;
  encrypted.insert(encrypted.find('\n') + 1,
                   "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\n");
  EXPECT_THAT(ParseRSAPrivateKeyFromPEM(encrypted), ::testing::Not(IsOk()));
}

TEST(SubjectCredentials, ValidationRulesInOrder) {
  struct Case {
    std::string inner;
    std::string error;  // empty: valid
  };
  for (const Case& c : std::vector<Case>{
           {R"("type":"JWT","alg":"RS256","iss":"sa","sub":"sa")", ""},
           {R"("alg":"RS256","iss":"sa","sub":"sa","kid":"")", ""},
           {R"("alg":"RS256")", ""},
           {R"("type":"jwt","alg":"RS256","iss":"a","sub":"a")",
            "invalid service account credentials type: 'jwt', the only supported value is 'JWT'"},
           {R"("type":"X","alg":"HS256")",
            "invalid service account credentials type: 'X', the only supported value is 'JWT'"},
           {R"("type":"JWT","alg":"RS512")",
            "invalid service account algorithm: RS512. Only RS256 is supported"},
           {R"("iss":"a","sub":"a")",
            "invalid service account algorithm: . Only RS256 is supported"},
           {R"("alg":"RS256","iss":"Sa","sub":"sa")",
            "invalid service account subject must be the same as issuer: Sa != sa"},
           // Keys match in any case when no exact key exists; a later member wins.
           {R"("ALG":"RS256","Iss":"x","SUB":"x")", ""},
           {R"("alg":"HS256","alg":"RS256","iss":"x","sub":"x")", ""},
       }) {
    quorix::Result<SubjectCredentials> creds =
        DecodeServiceAccountCredentials(Credentials(c.inner));
    ASSERT_THAT(creds, IsOk()) << c.inner;
    if (c.error.empty()) {
      EXPECT_THAT(creds->Validate(), IsOk()) << c.inner;
    } else {
      EXPECT_THAT(creds->Validate(), IsErrorWithMessage(c.error)) << c.inner;
    }
  }
  // No subject-credentials member: every field empty, and the algorithm rule fails.
  quorix::Result<SubjectCredentials> empty = DecodeServiceAccountCredentials(R"({"other":1})");
  ASSERT_THAT(empty, IsOk());
  EXPECT_THAT(empty->Validate(),
              IsErrorWithMessage("invalid service account algorithm: . Only RS256 is supported"));
  // JSON can write a NUL; a member that holds one is refused by its name.
  EXPECT_THAT(DecodeServiceAccountCredentials(Credentials(R"("alg":"RS256","sub":"sa\u0000x")")),
              IsErrorWithMessage("subject-credentials.sub: the value holds a NUL byte"));
  EXPECT_THAT(DecodeServiceAccountCredentials(Credentials(R"("kid":"\u0000")")),
              IsErrorWithMessage("subject-credentials.kid: the value holds a NUL byte"));
  for (std::string_view bad :
       {"", "[]", "{", R"({"subject-credentials":{"alg":5}})", R"({"subject-credentials":"x"})"}) {
    EXPECT_THAT(DecodeServiceAccountCredentials(bad), ::testing::Not(IsOk())) << bad;
  }
}

TEST(SubjectCredentials, EncodesInFileOrderAndReadsBack) {
  SubjectCredentials c{"", "RS256", "-----BEGIN X-----\n", "kid-1", "sa-1", "sa-1"};
  EXPECT_EQ(EncodeServiceAccountCredentials(c),
            R"({"subject-credentials":{"alg":"RS256","private-key":"-----BEGIN X-----\n",)"
            R"("kid":"kid-1","iss":"sa-1","sub":"sa-1"}})");
  c.type = "JWT";
  quorix::Result<SubjectCredentials> back =
      DecodeServiceAccountCredentials(EncodeServiceAccountCredentials(c));
  ASSERT_THAT(back, IsOk());
  EXPECT_EQ(back->type, "JWT");
  EXPECT_EQ(back->private_key, c.private_key);
  EXPECT_EQ(back->key_id, "kid-1");
}

class ServiceAccountFilesTest : public ::testing::Test {
 protected:
  TempHome home;
};

TEST_F(ServiceAccountFilesTest, CredentialsFileGivesTheKeyAndItsIDs) {
  WriteFile(home.Path("sa.json"),
            Credentials(R"("type":"JWT","alg":"RS256","kid":"publickey-1","iss":"sa-1",)"
                        R"("sub":"sa-1","private-key":")" +
                        Escaped(Key().pkcs8_pem) + "\""));
  ServiceAccountCredentialsFileParser parser("~/sa.json");
  quorix::Result<ServiceAccount> account = parser.ServiceAccount({});
  ASSERT_THAT(account, IsOk());
  EXPECT_EQ(account->public_key_id, "publickey-1");
  EXPECT_EQ(account->service_account_id, "sa-1");
  EXPECT_TRUE(account->private_key);

  WriteFile(home.Path("bad-key.json"),
            Credentials(R"("alg":"RS256","private-key":"no pem","iss":"a","sub":"a")"));
  EXPECT_THAT(ServiceAccountCredentialsFileParser(home.Path("bad-key.json")).ServiceAccount({}),
              IsErrorWithMessage("invalid service account private key field: invalid key: Key "
                                 "must be a PEM encoded PKCS1 or PKCS8 key"));
  WriteFile(home.Path("not-json.json"), "subject-credentials");
  EXPECT_THAT(ServiceAccountCredentialsFileParser(home.Path("not-json.json")).SubjectCredentials(),
              IsErrorWithMessage(StartsWith("parse service account creds: ")));
  WriteFile(home.Path("wrong-type.json"), Credentials(R"("type":"x")"));
  EXPECT_THAT(
      ServiceAccountCredentialsFileParser(home.Path("wrong-type.json")).SubjectCredentials(),
      IsErrorWithMessage(
          "invalid service account credentials type: 'x', the only supported value is 'JWT'"));
}

TEST_F(ServiceAccountFilesTest, PathsAreExpandedAndMustExist) {
  EXPECT_THAT(SanitizePath("~"), IsErrorWithMessage("invalid path '~'"));
  EXPECT_THAT(ServiceAccountCredentialsFileParser("~").SubjectCredentials(),
              IsErrorWithMessage("invalid path '~'"));
  WriteFile(home.Path("keys/k.pem"), Key().pkcs1_pem);
  ASSERT_EQ(::symlink(home.Path("keys/k.pem").c_str(), home.Path("link.pem").c_str()), 0);
  quorix::Result<std::string> resolved = SanitizePath("~/link.pem");
  ASSERT_THAT(resolved, IsOk());
  EXPECT_THAT(*resolved, ::testing::EndsWith("/keys/k.pem"));
  // A missing file fails while resolving links, before any read.
  EXPECT_THAT(ServiceAccountCredentialsFileParser("~/missing.json").SubjectCredentials(),
              IsErrorWithMessage(HasSubstr("missing.json")));
  EXPECT_THAT(
      ServiceAccountCredentialsFileParser("~/missing.json").SubjectCredentials(),
      IsErrorWithMessage(::testing::Not(HasSubstr("can't read service account credentials file"))));

  quorix::Result<ServiceAccount> account =
      NewPrivateKeyFileParser("~/link.pem", "kid", "sa")->ServiceAccount({});
  ASSERT_THAT(account, IsOk());
  EXPECT_EQ(account->service_account_id, "sa");
  EXPECT_THAT(NewPrivateKeyParser("garbage", "kid", "sa")->ServiceAccount({}),
              IsErrorWithMessage("invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"));
}

// Counts the loads of the reader below a cache.
class CountingReader : public ServiceAccountReader {
 public:
  explicit CountingReader(std::shared_ptr<ServiceAccountReader> inner) : inner_(std::move(inner)) {}
  quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) override {
    ++loads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return inner_->ServiceAccount(ctx);
  }
  std::atomic<int> loads{0};

 private:
  std::shared_ptr<ServiceAccountReader> inner_;
};

TEST_F(ServiceAccountFilesTest, TheCacheLoadsOnceAndRetriesAfterAFailure) {
  auto counting =
      std::make_shared<CountingReader>(NewPrivateKeyFileParser(home.Path("k.pem"), "kid", "sa"));
  auto cached = NewCachedServiceAccount(counting);
  EXPECT_THAT(cached->ServiceAccount({}), ::testing::Not(IsOk()));
  WriteFile(home.Path("k.pem"), Key().pkcs8_pem);
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (cached->ServiceAccount({})) ++ok;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(counting->loads, 2);  // the failed load and one shared successful load
  ASSERT_EQ(::unlink(home.Path("k.pem").c_str()), 0);
  EXPECT_THAT(cached->ServiceAccount({}), IsOk());
  EXPECT_EQ(counting->loads, 2);
}

TEST(ServiceAccountLogs, NeverShowTheKey) {
  auto parser = NewPrivateKeyParser(Key().pkcs1_pem, "kid-1", "sa-1");
  auto cached = NewCachedServiceAccount(parser);
  auto [logger, capture] = testing::LogCapture::Make();
  logger.Info("account", {{"reader", cached->LogValue()}});
  ASSERT_EQ(capture->Lines().size(), 1u);
  const std::string text = capture->Lines()[0];
  EXPECT_THAT(text, HasSubstr("CachedServiceAccount"));
  EXPECT_THAT(text, HasSubstr("sa-1"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("PRIVATE")));
}

}  // namespace
}  // namespace vosdk::auth
