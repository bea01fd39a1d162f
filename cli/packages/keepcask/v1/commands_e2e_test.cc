// The secrets-store v1 commands in the real binary, against the fake platform: a secret
// created with its first version's payload read from a file, a second version's payload
// from standard input, both hidden in the --debug log; the payload of a version read back
// with its text and binary values; a soft-deleted version restored; and an edit that
// removes a label on its second pass, after the service refused the first, sends the
// labels without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/keepcask/v1/payload_service.pb.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "quorix/keepcask/v1/secret_service.pb.h"
#include "quorix/keepcask/v1/secret_version.pb.h"
#include "quorix/keepcask/v1/secret_version_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::keepcask::v1::commands_e2e {
namespace {

namespace pb = ::quorix::keepcask::v1;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kSecretId[] = "kcsec-e00s1";
constexpr char kVersionId[] = "kcsecver-e00v1";
constexpr char kSecrets[] = "/quorix.keepcask.v1.SecretService/";
constexpr char kVersions[] = "/quorix.keepcask.v1.SecretVersionService/";
constexpr char kPayloadGet[] = "/quorix.keepcask.v1.PayloadService/Get";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

class KeepcaskCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Secret secret;
    secret.mutable_metadata()->set_id(kSecretId);
    secret.mutable_metadata()->set_parent_id(kProject);
    secret.mutable_metadata()->set_name("db-password");
    (*secret.mutable_metadata()->mutable_labels())["team"] = "data";
    (*secret.mutable_metadata()->mutable_labels())["env"] = "dev";
    secret.mutable_spec()->set_description("first");
    platform_->Put(secret);
  }

  e2e::RunResult Keepcask(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"keepcask"}, args), input);
  }
};

TEST_F(KeepcaskCommandsTest, PayloadVersionsFromFilesAndStandardInputReadBack) {
  const std::string payload_file = cli_.HomePath("payload.json");
  std::ofstream(payload_file) << R"([{"key": "user", "string_value": "s3cr3t-user"},)"
                              << R"( {"key": "blob", "binary_value": "AAH/c2VjcmV0LWJsb2I="}])";
  e2e::RunResult r =
      Keepcask({"secret", "create", "--name", "api-token", "--secret-version-payload-file",
                payload_file, "--debug", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "api-token\n");
  auto created = OnlyRequest<pb::CreateSecretRequest>(Method(kSecrets, "Create"));
  EXPECT_EQ(created.metadata().parent_id(), kProject);
  ASSERT_EQ(created.spec().secret_version().payload_size(), 2);
  EXPECT_EQ(created.spec().secret_version().payload(0).string_value(), "s3cr3t-user");
  EXPECT_EQ(created.spec().secret_version().payload(1).binary_value(),
            std::string("\x00\x01\xffsecret-blob", 14));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  for (const char* secret : {"s3cr3t", "user", "AAH/", "secret-blob"})
    EXPECT_THAT(r.err, Not(HasSubstr(secret))) << secret;

  // A second version of the stored secret, its payload from standard input.
  r = Keepcask({"secret-version", "create", "--parent-id", kSecretId, "--set-primary",
                "--payload-file", "-", "--debug", "--format", "jsonpath={.metadata.parent_id}"},
               R"([{"key": "user", "string_value": "rotated-pw"}])");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kSecretId) + "\n");
  auto version = OnlyRequest<pb::CreateSecretVersionRequest>(Method(kVersions, "Create"));
  EXPECT_TRUE(version.spec().set_primary());
  ASSERT_EQ(version.spec().payload_size(), 1);
  EXPECT_EQ(version.spec().payload(0).string_value(), "rotated-pw");
  EXPECT_THAT(r.err, Not(HasSubstr("rotated-pw")));

  // The payload of a version, text and binary values; its request holds no secret.
  pb::SecretPayload payload;
  payload.set_version_id(kVersionId);
  pb::Payload* text = payload.add_data();
  text->set_key("user");
  text->set_string_value("rotated-pw");
  pb::Payload* blob = payload.add_data();
  blob->set_key("blob");
  blob->set_binary_value(std::string("\x00\x01\xff", 3));
  platform_->Respond(kPayloadGet, payload);
  r = Keepcask({"payload", "get", "--secret-id", kSecretId, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "version_id: kcsecver-e00v1\n"
            "data:\n"
            "  - key: user\n"
            "    string_value: rotated-pw\n"
            "  - key: blob\n"
            "    binary_value: AAH/\n"
            "\n");
  EXPECT_THAT(r.err, HasSubstr(kSecretId));
  EXPECT_THAT(r.err, Not(HasSubstr("rotated-pw")));
  auto asked = OnlyRequest<pb::GetPayloadRequest>(kPayloadGet);
  EXPECT_EQ(asked.secret_id(), kSecretId);
  EXPECT_EQ(asked.version_id(), "");

  // A malformed list from a file names the flag and no value.
  std::ofstream(payload_file) << R"([{"key": "user", "string_value": "leak-me", "bad": 1}])";
  r = Keepcask({"secret", "create", "--secret-version-payload-file", payload_file});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("--secret-version-payload"));
  EXPECT_THAT(r.err, Not(HasSubstr("leak-me")));
}

TEST_F(KeepcaskCommandsTest, ADeletedVersionIsRestored) {
  pb::SecretVersion v;
  v.mutable_metadata()->set_id(kVersionId);
  v.mutable_metadata()->set_parent_id(kSecretId);
  v.mutable_spec()->set_description("v1");
  platform_->Put(v);
  e2e::RunResult r = Keepcask({"secret-version", "delete", kVersionId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"kcsecver-e00v1\""));
  EXPECT_TRUE(platform_->Calls(Method(kVersions, "Get")).empty());

  platform_->Put(v);  // the service keeps a soft-deleted version
  r = Keepcask(
      {"secret-version", "undelete", kVersionId, "--format", "jsonpath={.spec.description}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "v1\n");
  auto get = OnlyRequest<pb::GetSecretVersionRequest>(Method(kVersions, "Get"));
  EXPECT_EQ(get.id(), kVersionId);
  EXPECT_TRUE(get.show_scheduled_for_deletion());
  r = Keepcask({"secret-version", "undelete", kVersionId, "--name", "x"});
  EXPECT_EQ(r.exit_code, 2);  // a version has no name to restore under
}

// The first pass changes the description and is refused; the second removes a label. The
// second pass reads the text into a fresh secret, so the label stays removed.
TEST_F(KeepcaskCommandsTest, AnEditThatRemovesALabelSendsTheLabelsWithoutIt) {
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor)
      << "#!/bin/sh\n"
         "for f; do :; done\n"
         "c='"
      << editor
      << ".count'\n"
         "pass=$(( $(cat \"$c\" 2>/dev/null || echo 0) + 1 )); echo $pass > \"$c\"\n"
         "if [ $pass = 1 ]; then sed -i 's/description: first/description: "
         "second/' \"$f\"; else sed -i '/team: data/d' \"$f\"; fi\n";
  chmod(editor.c_str(), 0755);
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const std::string update = Method(kSecrets, "Update");
  platform_->FailWith(update, grpc::StatusCode::FAILED_PRECONDITION, "secret is being changed");

  // Yes to the diff, yes to the fix question, yes to the second diff.
  e2e::RunResult r =
      Keepcask({"secret", "edit", kSecretId, "--editor", editor, "--format", "yaml"}, "\ny\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("service error: "));
  EXPECT_THAT(r.out, HasSubstr("-    team: data\n"));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(update);
  ASSERT_EQ(calls.size(), 2u);
  const auto& first = static_cast<const pb::UpdateSecretRequest&>(*calls[0].request);
  EXPECT_EQ(first.metadata().labels().size(), 2u);
  const auto& second = static_cast<const pb::UpdateSecretRequest&>(*calls[1].request);
  EXPECT_EQ(second.spec().description(), "second");
  EXPECT_EQ(second.metadata().labels().size(), 1u);
  EXPECT_EQ(second.metadata().labels().count("team"), 0u);
  EXPECT_EQ(second.metadata().labels().at("env"), "dev");
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the edit file is removed once accepted";
  // What the service now holds is printed, read back by the edit's own request.
  EXPECT_THAT(r.out, HasSubstr("name: db-password"));
}

}  // namespace
}  // namespace quorix::cli::generated::keepcask::v1::commands_e2e
