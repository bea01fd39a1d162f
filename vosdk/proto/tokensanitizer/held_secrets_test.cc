#include "vosdk/proto/tokensanitizer/held_secrets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "vosdk/proto/tokensanitizer/credential_mask.h"

namespace vosdk::tokensanitizer {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kToken[] = "qt1.issued-1.serviceaccount-e00x";
constexpr char kPassword[] = "p@ss\"W0rd\\x";

std::string SpacedHex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += fmt::format("{}{:02x}", out.empty() ? "" : " ", c);
  return out;
}

class HeldSecretsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetHeldSecretsForTesting();
    HoldSecret(kToken, SecretKind::kToken);
    HoldSecret(kPassword, SecretKind::kPassword);
  }
  void TearDown() override { ForgetHeldSecretsForTesting(); }
};

// Every form a line may carry a held value in, inside text around it on both sides.
TEST_F(HeldSecretsTest, EveryFormOfAHeldValueIsMaskedWhereverItStands) {
  for (const std::string secret : {kToken, kPassword}) {
    SCOPED_TRACE(secret);
    std::vector<std::string> forms = {secret, "\"" + secret + "\"", SpacedHex(secret),
                                      fmt::format("{:02x}", fmt::join(secret, ""))};
    std::string quoted = quorix::Quote(secret);
    forms.push_back(quoted.substr(1, quoted.size() - 2));
    for (std::string_view lead : {"", "a", "ab"}) {
      for (const quorix::Base64Encoding encoding : {quorix::kStdBase64, quorix::kRawUrlBase64}) {
        forms.push_back(quorix::Base64Encode(std::string(lead) + secret + "tail", encoding));
      }
    }
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      const std::string line = MaskHeldSecrets("READ DATA: 00 " + form + " 0a 'x'");
      EXPECT_THAT(line, Not(HasSubstr(form)));
      EXPECT_THAT(line, HasSubstr("READ DATA: 00 "));
      EXPECT_THAT(line, HasSubstr(" 0a 'x'"));
    }
  }
  // A token keeps what the token sanitizer shows of it, as text and as a dump.
  EXPECT_EQ(MaskHeldSecrets(std::string("'") + kToken + "'"), "'qt1.**.serviceaccount-e00x'");
  EXPECT_EQ(MaskHeldSecrets("41 " + SpacedHex(kToken) + " 42"),
            "41 " + SpacedHex("qt1.**.serviceaccount-e00x") + " 42");
  EXPECT_EQ(MaskHeldSecrets(std::string("pw=") + kPassword + ";"), "pw=**;");
}

TEST_F(HeldSecretsTest, OnlyHeldValuesAreMaskedAndShortOnesAreNotHeld) {
  HoldSecret("abc12", SecretKind::kPassword);  // shorter than kMinHeldSecret
  const std::string line = "level=DEBUG msg=\"abc12 qt1.other-token.x 71 74 31\"";
  EXPECT_EQ(MaskHeldSecrets(line), line);
  ForgetHeldSecretsForTesting();
  EXPECT_EQ(MaskHeldSecrets(kToken), kToken);
}

TEST_F(HeldSecretsTest, TheOldestValueMakesRoomForANewOne) {
  for (size_t i = 1; i + 1 < kMaxHeldSecrets; ++i) {  // with the two of SetUp, all it holds
    HoldSecret(fmt::format("secret-{:04}", i), SecretKind::kPassword);
  }
  EXPECT_EQ(MaskHeldSecrets(kToken), "qt1.**.serviceaccount-e00x");
  HoldSecret(kToken, SecretKind::kToken);  // held already: nothing pushed out
  EXPECT_EQ(MaskHeldSecrets(kToken), "qt1.**.serviceaccount-e00x");
  HoldSecret("secret-new", SecretKind::kPassword);
  EXPECT_EQ(MaskHeldSecrets(kToken), kToken);
  EXPECT_EQ(MaskHeldSecrets("secret-0001 secret-new"), "** **");
}

// The program's lines and the libraries' pass one mask: the words it knows, then the
// values it holds.
TEST_F(HeldSecretsTest, TheLineMaskRemovesHeldValuesAfterTheWordsItKnows) {
  EXPECT_EQ(MaskCredentials(std::string("authorization: Bearer ") + kToken + " then " + kToken),
            "authorization: Bearer qt1.**.serviceaccount-e00x then qt1.**.serviceaccount-e00x");
}

// Values are held on one thread while others mask lines (run under the thread checker).
TEST_F(HeldSecretsTest, ValuesAreHeldWhileOtherThreadsMask) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        EXPECT_THAT(MaskHeldSecrets(std::string("x ") + kToken), Not(HasSubstr(kToken)));
      }
    });
  }
  for (size_t i = 3; i <= kMaxHeldSecrets; ++i) {  // the token stays: none is pushed out
    HoldSecret(fmt::format("held-{:04}", i), SecretKind::kToken);
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace
}  // namespace vosdk::tokensanitizer
