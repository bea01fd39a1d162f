#include "cli/commands/iam/keyoutput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/commands/iam/keypair.h"
#include "vosdk/auth/service_account.h"

namespace quorix::cli::iam::keyoutput {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class StringSink final : public Sink {
 public:
  Status WriteAll(std::string_view bytes) override {
    ++writes;
    text.append(bytes);
    return Ok();
  }
  std::string text;
  int writes = 0;
};

TEST(KeyPairTest, MakesAPKCS8KeyThatTheCredentialReadersAccept) {
  auto pair = keypair::GenerateRSA(2048);
  ASSERT_THAT(pair, IsOk());
  EXPECT_THAT(pair->private_key.String(), StartsWith("-----BEGIN PRIVATE KEY-----\n"));
  EXPECT_THAT(pair->public_key.String(), StartsWith("-----BEGIN PUBLIC KEY-----\n"));
  EXPECT_THAT(vosdk::auth::ParseRSAPrivateKeyFromPEM(pair->private_key.String()), IsOk());
  auto other = keypair::GenerateRSA(2048);
  ASSERT_THAT(other, IsOk());
  EXPECT_NE(other->private_key.String(), pair->private_key.String());
}

TEST(KeyOutputTest, PEMWritesOnlyTheKey) {
  StringSink sink;
  PEM pem(&sink);
  ASSERT_THAT(pem.Write("serviceaccount-1", "publickey-1", keypair::KeyData("PEM\nTEXT\n")),
              IsOk());
  EXPECT_EQ(sink.text, "PEM\nTEXT\n");
  EXPECT_EQ(sink.writes, 1);
}

TEST(KeyOutputTest, CredentialsAreCompactJSONInFileOrder) {
  StringSink sink;
  ServiceAccountCredentials creds(&sink, false);
  ASSERT_THAT(creds.Write("serviceaccount-1", "publickey-1", keypair::KeyData("A\nB\n")), IsOk());
  EXPECT_EQ(sink.text,
            "{\"subject-credentials\":{\"type\":\"JWT\",\"alg\":\"RS256\",\"private-key\":"
            "\"A\\nB\\n\",\"kid\":\"publickey-1\",\"iss\":\"serviceaccount-1\",\"sub\":"
            "\"serviceaccount-1\"}}");
  auto decoded = vosdk::auth::DecodeServiceAccountCredentials(sink.text);
  ASSERT_THAT(decoded, IsOk());
  EXPECT_THAT(decoded->Validate(), IsOk());

  StringSink untyped;
  ServiceAccountCredentials no_type(&untyped, true);
  ASSERT_THAT(no_type.Write("s", "k", keypair::KeyData("x")), IsOk());
  EXPECT_THAT(untyped.text, StartsWith("{\"subject-credentials\":{\"alg\":\"RS256\","));
}

TEST(KeyOutputTest, MissingPartsAreErrors) {
  StringSink sink;
  PEM pem(&sink);
  EXPECT_THAT(WriteFormatted(nullptr, &pem, "s", "k", keypair::KeyData("x")),
              IsErrorWithMessage("output writer not set"));
  EXPECT_THAT(WriteFormatted(&sink, nullptr, "s", "k", keypair::KeyData("x")),
              IsErrorWithMessage("output formatter not set"));
  EXPECT_EQ(sink.writes, 0);
}

}  // namespace
}  // namespace quorix::cli::iam::keyoutput
