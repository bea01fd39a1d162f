#include "cli/commands/ai/ssh/private_key.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;

// Private keys made by ssh-keygen in the forms users have.
class PrivateKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "quorix-key-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Make(const std::string& name, const std::string& args) {
    const std::string path = (fs::path(dir_) / name).string();
    const std::string cmd = "ssh-keygen -q -C test -f '" + path + "' " + args + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

TEST_F(PrivateKeyTest, AcceptsKeysWithoutPassphraseInEachForm) {
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"ed25519", "-t ed25519 -N ''"},
           {"rsa-openssh", "-t rsa -b 2048 -N ''"},
           {"rsa-pem", "-t rsa -b 2048 -m PEM -N ''"},
           {"ecdsa-pkcs8", "-t ecdsa -m PKCS8 -N ''"},
       }) {
    const std::string key = Make(name, args);
    ASSERT_FALSE(key.empty()) << name;
    auto ok = CheckPrivateKey(key);
    EXPECT_TRUE(ok.has_value()) << name << ": " << ok.error().Message();
  }
}

TEST_F(PrivateKeyTest, RefusesProtectedDamagedAndForeignText) {
  const std::string ed25519 = Make("plain", "-t ed25519 -N ''");
  std::string damaged = ed25519;
  // One base64 letter of the first check number of the private part (byte 98 of the body:
  // the magic, cipher, KDF and its options, the key count and the 51-byte public key before
  // it), so the two check numbers differ.
  size_t at = damaged.find('\n') + 1;
  for (int letters = 0; letters < 132; ++at) {
    if (damaged[at] != '\n') ++letters;
  }
  damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"openssh with passphrase", Make("enc", "-t ed25519 -N secret"),
            "the key is protected by a passphrase"},
           {"pem with passphrase", Make("enc-pem", "-t rsa -b 2048 -m PEM -N secret"),
            "the key is protected by a passphrase"},
           {"damaged", damaged, "malformed OpenSSH private key"},
           {"cut short",
            ed25519.substr(0, ed25519.size() / 2) + "\n-----END OPENSSH PRIVATE KEY-----\n",
            "malformed OpenSSH private key"},
           {"text", "hello\n", "no private key found"},
           {"empty", "", "no private key found"},
       }) {
    auto got = CheckPrivateKey(c.text);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().Message(), c.want) << c.name;
  }
  // A public key is no private key.
  Make("pub", "-t ed25519 -N ''");
  std::ifstream pub(fs::path(dir_) / "pub.pub");
  std::stringstream text;
  text << pub.rdbuf();
  auto got = CheckPrivateKey(text.str());
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Message(), "no private key found");
}

}  // namespace
}  // namespace quorix::cli::ai
