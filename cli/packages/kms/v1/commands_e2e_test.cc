// The key-management v1 commands in the real binary, against the fake platform: a binary
// file encrypted and decrypted through the files of --plaintext-file and --ciphertext-file
// comes back byte for byte while neither it nor its ciphertext reaches the --debug log,
// the file companions' refusals, a secret that a bad flag value keeps out of the error,
// generate-data-key's enum, update-deletion-delay on a key scheduled for deletion (read
// back with show_scheduled_for_deletion), undelete and rotate printing the key, and the
// operation wait of a delete whose key is gone printing the operation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "google/protobuf/util/time_util.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/kms/v1/asymmetric_crypto_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "quorix/kms/v1/symmetric_key.pb.h"
#include "quorix/kms/v1/symmetric_key_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::kms::v1::commands_e2e {
namespace {

namespace pb = ::quorix::kms::v1;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kKeyId[] = "kmssymkey-e00k1";
constexpr char kEncrypt[] = "/quorix.kms.v1.SymmetricCryptoService/Encrypt";
constexpr char kDecrypt[] = "/quorix.kms.v1.SymmetricCryptoService/Decrypt";
constexpr char kKeys[] = "/quorix.kms.v1.SymmetricKeyService/";

std::string Method(const char* name) { return std::string(kKeys) + name; }

// Standard base64 with padding, as the commands print bytes.
std::string DecodeBase64(std::string_view text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char c : text) {
    if (c == '=' || c == '\n') break;
    const size_t digit = kAlphabet.find(c);
    if (digit == std::string::npos) return "<not base64>";
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xff);
    }
  }
  return out;
}

// The fake service's cipher: the additional data, then the plaintext with every byte
// flipped; decryption refuses another additional data.
std::string Seal(const std::string& aad, const std::string& plaintext) {
  std::string out = aad + "|";
  for (char c : plaintext) out += static_cast<char>(~c);
  return out;
}

pb::SymmetricKey MakeKey(pb::KeyState state) {
  pb::SymmetricKey key;
  key.mutable_metadata()->set_id(kKeyId);
  key.mutable_metadata()->set_parent_id(kProject);
  key.mutable_metadata()->set_name("key-1");
  key.mutable_spec()->set_algorithm(pb::AES_256);
  key.mutable_status()->set_state(state);
  return key;
}

// A finished operation over `resource_id`, as the service answers a done one.
::quorix::common::v1::Operation DoneOperation(const std::string& id,
                                              const std::string& resource_id) {
  ::quorix::common::v1::Operation op;
  op.set_id(id);
  op.set_resource_id(resource_id);
  *op.mutable_created_at() = google::protobuf::util::TimeUtil::GetCurrentTime();
  *op.mutable_finished_at() = op.created_at();
  op.mutable_status();
  return op;
}

class KmsCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Handle(
        kEncrypt, [](const fakeplatform::RecordedCall& call, google::protobuf::Message* response) {
          const auto& req = static_cast<const pb::SymmetricEncryptRequest&>(*call.request);
          auto* out = static_cast<pb::SymmetricEncryptResponse*>(response);
          out->set_key_id(req.key_id());
          out->set_ciphertext(Seal(req.aad_context(), req.plaintext()));
          return grpc::Status::OK;
        });
    platform_->Handle(
        kDecrypt, [](const fakeplatform::RecordedCall& call, google::protobuf::Message* response) {
          const auto& req = static_cast<const pb::SymmetricDecryptRequest&>(*call.request);
          const std::string prefix = req.aad_context() + "|";
          if (!req.ciphertext().starts_with(prefix))
            return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "wrong additional data");
          std::string plain;
          for (char c : req.ciphertext().substr(prefix.size())) plain += static_cast<char>(~c);
          auto* out = static_cast<pb::SymmetricDecryptResponse*>(response);
          out->set_key_id(req.key_id());
          out->set_plaintext(plain);
          return grpc::Status::OK;
        });
  }

  e2e::RunResult Kms(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"kms"}, args), input);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = cli_.HomePath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Answers the key's Get as a service does: a key scheduled for deletion only to a request
  // that asks for such keys.
  void ServeScheduledKey(const pb::SymmetricKey& key) {
    platform_->Handle(Method("Get"), [key](const fakeplatform::RecordedCall& call,
                                           google::protobuf::Message* response) {
      const auto& req = static_cast<const pb::GetSymmetricKeyRequest&>(*call.request);
      if (req.id() != key.metadata().id() || !req.show_scheduled_for_deletion())
        return grpc::Status(grpc::StatusCode::NOT_FOUND, "key not found");
      response->CopyFrom(key);
      return grpc::Status::OK;
    });
  }
};

// The version group is lifted into `kms` and stays as an alias; the empty alpha one goes.
TEST_F(KmsCommandsTest, TheGroupsAreReachedWithAndWithoutTheVersion) {
  e2e::RunResult r = Kms({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group :
       {"asymmetric-crypto", "asymmetric-key", "symmetric-crypto", "symmetric-key"})
    EXPECT_THAT(r.out, HasSubstr(std::string(group) + "\n")) << group;
  EXPECT_THAT(r.out, Not(HasSubstr("v1alpha1")));
  EXPECT_NE(Kms({"v1alpha1"}).exit_code, 0);

  platform_->Put(MakeKey(pb::ACTIVE));
  r = Kms({"v1", "symmetric-key", "get", kKeyId, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "key-1\n");
  EXPECT_EQ(OnlyRequest<pb::GetSymmetricKeyRequest>(Method("Get")).id(), kKeyId);
  r = Kms({"symmetric-key", "get", kKeyId, "--id", "kmssymkey-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  r = Kms({"symmetric-key", "get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
}

TEST_F(KmsCommandsTest, ABinaryFileRoundTripsByteForByteAndNeverReachesTheLog) {
  std::string binary("\x00\x01\xff\xfe secret \r\n\x7f\x80", 15);
  for (int i = 0; i < 300; ++i) binary += static_cast<char>(i * 37);
  const std::string plain_file = WriteFile("plain.bin", binary);
  const std::string aad_file = WriteFile("aad.bin", std::string("ctx\x00\x01", 5));

  e2e::RunResult enc =
      Kms({"symmetric-crypto", "encrypt", "--key-id", kKeyId, "--plaintext-file", plain_file,
           "--aad-context-file", aad_file, "--debug", "--format", "jsonpath={.ciphertext}"});
  ASSERT_EQ(enc.exit_code, 0) << enc.err;
  auto sent = OnlyRequest<pb::SymmetricEncryptRequest>(kEncrypt);
  EXPECT_EQ(sent.plaintext(), binary);
  EXPECT_EQ(sent.aad_context(), std::string("ctx\x00\x01", 5));
  const std::string ciphertext = DecodeBase64(enc.out);
  EXPECT_EQ(ciphertext, Seal(sent.aad_context(), binary));
  // The debug log shows the request with its secrets hidden, and no answer.
  EXPECT_THAT(enc.err, HasSubstr("grpc request"));
  EXPECT_THAT(enc.err, HasSubstr(kKeyId));
  EXPECT_THAT(enc.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(enc.err, Not(HasSubstr("secret")));
  EXPECT_THAT(enc.err, Not(HasSubstr(enc.out.substr(0, 12))));

  // The ciphertext read from standard input, raw, decrypts to the very bytes of the file.
  e2e::RunResult dec =
      Kms({"symmetric-crypto", "decrypt", "--key-id", kKeyId, "--ciphertext-file", "-",
           "--aad-context-file", aad_file, "--debug", "--format", "jsonpath={.plaintext}"},
          ciphertext);
  ASSERT_EQ(dec.exit_code, 0) << dec.err;
  EXPECT_EQ(DecodeBase64(dec.out), binary);
  EXPECT_THAT(dec.err, Not(HasSubstr("secret")));
  EXPECT_THAT(dec.err, Not(HasSubstr(dec.out.substr(0, 12))));

  // The base64 flags serve as well, and a wrong additional data is the service's refusal.
  platform_->ClearCalls();
  e2e::RunResult flags = Kms({"symmetric-crypto", "encrypt", "--key-id", kKeyId, "--plaintext",
                              " aGVsbG8= ", "--format", "json"});
  ASSERT_EQ(flags.exit_code, 0) << flags.err;
  EXPECT_EQ(OnlyRequest<pb::SymmetricEncryptRequest>(kEncrypt).plaintext(), "hello");
  EXPECT_THAT(flags.out, HasSubstr("\"ciphertext\": \"fJeak5OQ\""));
  e2e::RunResult wrong = Kms({"symmetric-crypto", "decrypt", "--key-id", kKeyId,
                              "--ciphertext-file", "-", "--aad-context", "b3RoZXI="},
                             ciphertext);
  EXPECT_EQ(wrong.exit_code, 3);  // INVALID_ARGUMENT
  EXPECT_THAT(wrong.err, HasSubstr("wrong additional data"));
  EXPECT_EQ(wrong.out, "");
}

TEST_F(KmsCommandsTest, FileCompanionsAndBadSecretsAreRefusedBeforeAnyCall) {
  const std::string file = WriteFile("p.bin", "x");
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string error;
  } cases[] = {
      {{"symmetric-crypto", "encrypt", "--plaintext", "eA==", "--plaintext-file", file},
       "",
       "if any flags in the group [plaintext plaintext-file] are set none of the others can be"},
      {{"symmetric-crypto", "encrypt", "--plaintext-file", "-", "--aad-context-file", "-"},
       "x",
       "--aad-context-file and --plaintext-file cannot both read standard input"},
      {{"symmetric-crypto", "encrypt", "-", "--plaintext-file", "-"},
       "{}",
       "standard input holds the request input (\"-\"), so --plaintext-file cannot read it too"},
      {{"symmetric-crypto", "encrypt", "--plaintext-file", cli_.HomePath("missing.bin")},
       "",
       "read --plaintext-file: open " + cli_.HomePath("missing.bin") +
           ": no such file or directory"},
      {{"asymmetric-crypto", "sign-hash", "--hash", "c2VjcmV0!x"},
       "",
       "invalid argument for \"--hash\" flag: illegal base64 data at input byte 8"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Kms(c.args, c.input);
    EXPECT_EQ(r.exit_code, 2) << c.error;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.err, Not(HasSubstr("c2VjcmV0")));
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(KmsCommandsTest, GenerateDataKeyTakesItsSpecInAnyCase) {
  const std::string method = "/quorix.kms.v1.SymmetricCryptoService/GenerateDataKey";
  pb::GenerateDataKeyResponse answer;
  answer.set_key_id(kKeyId);
  answer.set_data_key_ciphertext("wrapped");
  platform_->Respond(method, answer);
  e2e::RunResult r = Kms({"symmetric-crypto", "generate-data-key", "--key-id", kKeyId,
                          "--data-key-spec", "AES_256", "--skip-plaintext"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::GenerateDataKeyRequest>(method);
  EXPECT_EQ(sent.data_key_spec(), pb::AES_256);
  EXPECT_TRUE(sent.skip_plaintext());
  // The empty plaintext is left out.
  EXPECT_EQ(r.out, "key_id: kmssymkey-e00k1\ndata_key_ciphertext: d3JhcHBlZA==\n\n");
  r = Kms({"symmetric-crypto", "generate-data-key", "--data-key-spec", "aes-256"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: aes_128|aes_256"));
}

// The key stays scheduled for deletion after its delay changes: the key is read back with
// show_scheduled_for_deletion, so the successful change ends with the key, not NOT_FOUND.
TEST_F(KmsCommandsTest, UpdateDeletionDelayPrintsTheKeyStillScheduled) {
  pb::SymmetricKey key = MakeKey(pb::SCHEDULED_FOR_DELETION);
  ServeScheduledKey(key);
  platform_->Respond(Method("UpdateDeletionDelay"), DoneOperation("kmsop-e00d1", kKeyId));
  e2e::RunResult r = Kms({"symmetric-key", "update-deletion-delay", kKeyId, "--deletion-delay",
                          "48h", "--format", "jsonpath={.status.state}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "SCHEDULED_FOR_DELETION\n");
  auto sent =
      OnlyRequest<pb::UpdateSymmetricKeyDeletionDelayRequest>(Method("UpdateDeletionDelay"));
  EXPECT_EQ(sent.id(), kKeyId);
  EXPECT_EQ(sent.deletion_delay().seconds(), 172800);
  EXPECT_TRUE(OnlyRequest<pb::GetSymmetricKeyRequest>(Method("Get")).show_scheduled_for_deletion());

  // A plain get does not see the key; a day unit is no duration.
  r = Kms({"symmetric-key", "get", kKeyId});
  EXPECT_EQ(r.exit_code, 13);
  r = Kms({"symmetric-key", "update-deletion-delay", kKeyId, "--deletion-delay", "2d"});
  EXPECT_EQ(r.exit_code, 2);
}

// The edit of a key scheduled for deletion reads it, and reads it back, asking for such keys.
TEST_F(KmsCommandsTest, AnEditReachesAKeyScheduledForDeletion) {
  pb::SymmetricKey key = MakeKey(pb::SCHEDULED_FOR_DELETION);
  ServeScheduledKey(key);
  platform_->Respond(Method("Update"), DoneOperation("kmsop-e00u1", kKeyId));
  const std::string editor = WriteEditor("sed -i 's/name: key-1/name: key-renamed/' \"$f\"");
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  e2e::RunResult r = Kms(
      {"symmetric-key", "edit", kKeyId, "--show-scheduled-for-deletion", "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::UpdateSymmetricKeyRequest>(Method("Update"));
  EXPECT_EQ(sent.metadata().name(), "key-renamed");
  std::vector<fakeplatform::RecordedCall> gets = platform_->Calls(Method("Get"));
  ASSERT_EQ(gets.size(), 2u);  // the read, and the read back after the operation
  for (const auto& get : gets)
    EXPECT_TRUE(
        static_cast<const pb::GetSymmetricKeyRequest&>(*get.request).show_scheduled_for_deletion());
  // Without the flag the key is not found: nothing is edited.
  platform_->ClearCalls();
  r = Kms({"symmetric-key", "edit", kKeyId, "--editor", editor});
  EXPECT_EQ(r.exit_code, 53);  // NOT_FOUND of the read, raised by 40
  EXPECT_TRUE(platform_->Calls(Method("Update")).empty());
}

// In the assistant's validate-only mode an update validates and stops: no read of the
// current key, no call, nothing printed.
TEST_F(KmsCommandsTest, UpdateStopsAfterValidationInValidateOnlyMode) {
  platform_->Put(MakeKey(pb::ACTIVE));
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Kms({"symmetric-key", "update", kKeyId, "--name", "key-2", "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Kms(
      {"symmetric-key", "update", kKeyId, "--parent-id", kProject, "--name", "key-2", "--diff"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(KmsCommandsTest, UndeleteAndRotatePrintTheKey) {
  platform_->Put(MakeKey(pb::ACTIVE));
  e2e::RunResult r = Kms({"symmetric-key", "undelete", "--id", kKeyId, "--name", "key-2",
                          "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "key-1\n");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::UndeleteSymmetricKeyRequest>(Method("Undelete"));
  EXPECT_EQ(sent.id(), kKeyId);
  EXPECT_EQ(sent.name(), "key-2");

  platform_->ClearCalls();
  r = Kms({"symmetric-key", "rotate", kKeyId, "--format", "jsonpath={.spec.algorithm}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "AES_256\n");
  EXPECT_EQ(OnlyRequest<pb::RotateSymmetricKeyRequest>(Method("Rotate")).id(), kKeyId);

  r = Kms({"symmetric-key", "rotate", kKeyId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("\n\n")));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting")));
}

// A delete prints its operation; waiting for that operation later finds the key gone and
// prints the operation too, rather than failing on the read.
TEST_F(KmsCommandsTest, WaitingForADeleteWhoseKeyIsGonePrintsTheOperation) {
  platform_->Put(MakeKey(pb::ACTIVE));
  e2e::RunResult del = Kms({"symmetric-key", "delete", kKeyId, "--async"});
  ASSERT_EQ(del.exit_code, 0) << del.err;
  std::string op_id = del.out;
  while (!op_id.empty() && op_id.back() == '\n') op_id.pop_back();
  ASSERT_FALSE(op_id.empty());
  e2e::RunResult wait =
      Kms({"symmetric-key", "operation", "wait", op_id, "--format", "jsonpath={.resource_id}"});
  ASSERT_EQ(wait.exit_code, 0) << wait.err;
  EXPECT_EQ(wait.out, std::string(kKeyId) + "\n");
  auto gets = platform_->Calls(Method("Get"));
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_TRUE(static_cast<const pb::GetSymmetricKeyRequest&>(*gets[0].request)
                  .show_scheduled_for_deletion());
  // Another failure of the read still fails the wait.
  platform_->FailWith(Method("Get"), grpc::StatusCode::PERMISSION_DENIED, "not yours");
  wait = Kms({"symmetric-key", "operation", "wait", op_id});
  EXPECT_EQ(wait.exit_code, 55);  // PERMISSION_DENIED raised by 40
}

}  // namespace
}  // namespace quorix::cli::generated::kms::v1::commands_e2e
