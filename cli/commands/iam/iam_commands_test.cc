// The credential commands on a fixture tree, with dependencies whose SDK talks to the fake
// platform over TLS.
#include "cli/commands/iam/iam_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/execute.h"
#include "cli/core/run_environment.h"
#include "cli/core/testing/execute_line.h"
#include "cli/operationwait/bounds.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/iam/v1/auth_public_key.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/config/testing/loose_modes.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/sdk.h"

namespace quorix::cli::iam {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using vosdk::config::testing::TempHome;
namespace v1 = ::quorix::iam::v1;

constexpr char kCreate[] = "/quorix.iam.v1.AuthPublicKeyService/Create";
constexpr char kGetAccount[] = "/quorix.iam.v1.ServiceAccountService/Get";

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

class IamCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    v1::ServiceAccount account;
    account.mutable_metadata()->set_id("serviceaccount-e00sa");
    account.mutable_metadata()->set_parent_id("project-e00own");
    platform_->Put(account);
    auto sdk = NewPlatformSDK(*platform_, {"tok-1"});
    ASSERT_THAT(sdk, IsOk());
    sdk_ = *sdk;
    auto deps = std::make_shared<Deps>();
    deps->sdk = *sdk;
    // The fake platform's upload is done after a counted number of polls; the run's waits
    // poll at the tests' interval instead of once a second.
    ctx_ = WithEnvironment(
        WithDeps(testing_deps::RunContext(), deps),
        Environment::Of({{"QUORIX_CLI_TEST", "1"},
                         {std::string(operationwait::kTestPollIntervalEnv), "50ms"}}));
  }

  // A tree shaped as the generated one: quorix > iam > v1 > auth-public-key.
  Status Run(std::vector<std::string> args, std::string* out = nullptr) {
    Command root("quorix");
    auto iam = std::make_unique<Command>("iam");
    auto v1 = std::make_unique<Command>("v1");
    v1->AddCommand(std::make_unique<Command>("auth-public-key"));
    iam->AddCommand(std::move(v1));
    root.AddCommand(std::move(iam));
    if (Status s = AddCustomCommands(root); !s) return s;
    std::ostringstream o;
    root.SetOut(&o);
    root.SetErr(&o);
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetContext(ctx_);
    root.SetArgs(std::move(args));
    Status status = Execute(root);
    if (out != nullptr) *out = o.str();
    return status;
  }

  TempHome home_;
  std::unique_ptr<FakePlatform> platform_;
  std::shared_ptr<vosdk::SDK> sdk_;
  Context ctx_;
};

TEST_F(IamCommandsTest, GetAccessTokenPrintsOnlyTheToken) {
  std::string out;
  ASSERT_THAT(Run({"iam", "get-access-token"}, &out), IsOk());
  EXPECT_EQ(out, "tok-1\n");
  platform_->FailWith("/quorix.iam.v1.ProfileService/Get", grpc::StatusCode::UNAVAILABLE, "down",
                      FakePlatform::kAlways);
  EXPECT_THAT(Run({"iam", "get-access-token"}, &out), IsErrorKind<errors::ExtraCallError>());
}

TEST_F(IamCommandsTest, GenerateUploadsThePublicKeyAndWritesCredentials) {
  const std::string path = home_.Path("sa.json");
  std::ofstream(path) << std::string(20000, 'x');  // longer than what replaces it
  ::chmod(path.c_str(), 0644);
  ASSERT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id",
                   "serviceaccount-e00sa", "--output", path}),
              IsOk());
  auto calls = platform_->Calls(kCreate);
  ASSERT_THAT(calls, SizeIs(1));
  const auto& sent = static_cast<const v1::CreateAuthPublicKeyRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().parent_id(), "project-e00own") << "the account's own parent";
  EXPECT_EQ(sent.spec().account().service_account().id(), "serviceaccount-e00sa");
  EXPECT_FALSE(sent.spec().has_expires_at());
  EXPECT_THAT(sent.spec().data(), ::testing::StartsWith("-----BEGIN PUBLIC KEY-----"));

  const std::string text = Read(path);
  EXPECT_EQ(text.find("xxxxxxxx"), std::string::npos) << "nothing of the old content stays";
  EXPECT_LT(text.size(), 20000u);
  EXPECT_NE(text.back(), '\n');
  auto creds = vosdk::auth::DecodeServiceAccountCredentials(text);
  ASSERT_THAT(creds, IsOk());
  EXPECT_EQ(creds->subject, "serviceaccount-e00sa");
  EXPECT_EQ(creds->issuer, "serviceaccount-e00sa");
  EXPECT_EQ(platform_->Count("quorix.iam.v1.AuthPublicKey"), 1u);
  auto stored = platform_->Find<v1::AuthPublicKey>(creds->key_id);
  ASSERT_TRUE(stored.has_value()) << "kid names the uploaded key";
  EXPECT_EQ(stored->spec().data(), sent.spec().data());
  EXPECT_THAT(vosdk::auth::ParseRSAPrivateKeyFromPEM(creds->private_key), IsOk());
  EXPECT_EQ(Mode(path), 0600u) << "a key file is its owner's only";
}

TEST_F(IamCommandsTest, GeneratePEMWithParentAndExpiry) {
  const std::string path = home_.Path("key.pem");
  ASSERT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id",
                   "serviceaccount-e00sa", "--parent-id", "tenant-e00other", "--expires-at",
                   "2030-01-02T03:04:05Z", "--output-format", "pem", "--output", path}),
              IsOk());
  EXPECT_THAT(platform_->Calls(kGetAccount), SizeIs(0));
  const auto& sent =
      static_cast<const v1::CreateAuthPublicKeyRequest&>(*platform_->Calls(kCreate)[0].request);
  EXPECT_EQ(sent.metadata().parent_id(), "tenant-e00other");
  EXPECT_EQ(sent.spec().expires_at().seconds(), 1893553445);
  const std::string text = Read(path);
  EXPECT_THAT(text, ::testing::StartsWith("-----BEGIN PRIVATE KEY-----\n"));
  EXPECT_THAT(text, ::testing::EndsWith("-----END PRIVATE KEY-----\n"));
  EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(IamCommandsTest, FailuresBeforeTheWriteLeaveTheFile) {
  const std::string fresh = home_.Path("fresh.json");
  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id", "s",
                   "--output", fresh, "--output-format", "PEM"}),
              IsErrorWithMessage("unknown output format: PEM"));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(Read(fresh), "");
  EXPECT_THAT(platform_->Calls(kCreate), SizeIs(0));

  const std::string old = home_.Path("old.json");
  std::ofstream(old) << "old";
  ::chmod(old.c_str(), 0640);
  platform_->FailWith(kCreate, grpc::StatusCode::PERMISSION_DENIED, "no");
  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id",
                   "serviceaccount-e00sa", "--output", old}),
              IsErrorWithMessage(HasSubstr("public key upload failed: ")));
  EXPECT_EQ(Read(old), "old");
  EXPECT_EQ(Mode(old), 0640u);

  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id",
                   "serviceaccount-e00none", "--output", old}),
              IsErrorWithMessage(HasSubstr("failed to get service account: ")));
  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--output", old}),
              IsErrorWithMessage(HasSubstr("required flag(s) \"service-account-id\" not set")));
  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id", "s"}),
              IsErrorWithMessage(HasSubstr("\"output\" not set")));
}

TEST_F(IamCommandsTest, AFailedUploadOperationIsAWaitError) {
  platform_->ScriptOperation(
      kCreate, fakeplatform::OperationOutcome{grpc::StatusCode::INTERNAL, "broken", {}});
  EXPECT_THAT(Run({"iam", "v1", "auth-public-key", "generate", "--service-account-id",
                   "serviceaccount-e00sa", "--parent-id", "p", "--output", home_.Path("k.json")}),
              IsErrorWithMessage(HasSubstr("waiting public key upload failed: ")));
}

// The upload's wait is the program's operation wait: the whole wait ends at its bound as a
// time-out; an operation service that cannot be reached is retried with notices and given
// up after its own bound with the last poll error; both name the command that resumes it.
TEST_F(IamCommandsTest, TheUploadWaitKeepsToItsBounds) {
  using namespace std::chrono_literals;
  constexpr char kResume[] = "quorix iam auth-public-key operation wait";
  platform_->SetOperationPolls(1000);  // runs for as long as the test looks
  std::ostringstream notices;
  auto upload = [&](operationwait::Bounds bounds) {
    notices.str("");
    bounds.notices = &notices;
    bounds.resume = kResume;
    return iamclient::IamClient::New(sdk_, bounds)
        .CreateServiceAccountPublicKeyWithExpiresAt({}, "project-e00own", "serviceaccount-e00sa",
                                                    "public-pem", nullptr);
  };

  operationwait::Bounds bounds;
  bounds.total = 1500ms;
  // The operation goes on: the key's ID is given with why the wait stopped.
  Result<iamclient::UploadedKey> key = upload(bounds);
  ASSERT_TRUE(key) << key.error().Message();
  EXPECT_FALSE(key->id.empty());
  ASSERT_TRUE(key->unfinished);
  EXPECT_THAT(key->unfinished->Message(),
              ::testing::MatchesRegex("waiting public key upload failed: waiting for operation "
                                      "[^ ]+ timed out after 1.5s: .*"));
  EXPECT_EQ(vosdk::conn::StatusOf(*key->unfinished)->code, grpc::StatusCode::DEADLINE_EXCEEDED);
  EXPECT_THAT(notices.str(), HasSubstr(std::string("to wait for it again, run: ") + kResume + " "));

  platform_->Handle("/quorix.common.v1.OperationService/Get",
                    [](const fakeplatform::RecordedCall&, google::protobuf::Message*) {
                      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection refused");
                    });
  bounds = operationwait::Bounds();
  bounds.unreachable = 2s;
  key = upload(bounds);
  ASSERT_TRUE(key) << key.error().Message();
  ASSERT_TRUE(key->unfinished);
  EXPECT_THAT(key->unfinished->Message(),
              HasSubstr("waiting public key upload failed: can't get operation: "));
  EXPECT_EQ(vosdk::conn::StatusOf(*key->unfinished)->code, grpc::StatusCode::UNAVAILABLE);
  EXPECT_THAT(notices.str(), HasSubstr("the service cannot be reached (can't get operation: "));
  EXPECT_THAT(notices.str(), HasSubstr("next try in "));
  EXPECT_THAT(notices.str(), HasSubstr("the service could not be reached for 2s; stopped waiting"));
  EXPECT_THAT(notices.str(), HasSubstr(std::string("to wait for it again, run: ") + kResume + " "));
}

// `generate` run on a fake IAM client and a fixed key pair: no platform and no key
// generation, so the cases are about where the key goes.
class FakeIam final : public iamclient::Client {
 public:
  Result<v1::ServiceAccount> GetServiceAccount(const vosdk::conn::CallContext&,
                                               std::string_view id) const override {
    v1::ServiceAccount account;
    account.mutable_metadata()->set_id(std::string(id));
    account.mutable_metadata()->set_parent_id("project-e00own");
    return account;
  }
  Result<iamclient::UploadedKey> CreateServiceAccountPublicKeyWithExpiresAt(
      const vosdk::conn::CallContext&, std::string_view parent_id, std::string_view,
      std::string_view public_key_pem, const google::protobuf::Timestamp*) const override {
    uploads.push_back(std::string(parent_id) + " " + std::string(public_key_pem));
    return iamclient::UploadedKey{.id = "publickey-e00new", .unfinished = unfinished};
  }
  mutable std::vector<std::string> uploads;
  std::optional<Error> unfinished;
};

class GenerateRunTest : public ::testing::Test {
 protected:
  static constexpr char kPrivate[] =
      "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";

  Status Generate(const std::string& output) {
    return RunGenerate(
        {.service_account_id = "serviceaccount-e00sa",
         .parent_id = "",
         .expires_at = std::nullopt,
         .output = output,
         .output_format = kPEM},
        {.iam = iam_, .ctx = {}, .new_key_pair = [this]() -> Result<keypair::KeyPair> {
           ++key_pairs_;
           if (key_error_) return Fail(*key_error_);
           return keypair::KeyPair{keypair::KeyData(kPrivate), keypair::KeyData("public-pem")};
         }});
  }

  TempHome home_;
  std::shared_ptr<FakeIam> iam_ = std::make_shared<FakeIam>();
  int key_pairs_ = 0;
  std::optional<Error> key_error_;
};

TEST_F(GenerateRunTest, ASymbolicLinkStaysAndItsTargetIsReplacedWhole) {
  const std::string target = home_.Path("keys/real.pem");
  std::filesystem::create_directories(home_.Path("keys"));
  std::ofstream(target) << std::string(5000, 'x');
  ::chmod(target.c_str(), 0644);
  const std::string link = home_.Path("key.pem");
  std::filesystem::create_symlink(target, link);

  ASSERT_THAT(Generate(link), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(target), kPrivate);
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_THAT(iam_->uploads, ::testing::ElementsAre("project-e00own public-pem"));
  // Nothing but the two names is left in the directories: the temporary file was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.Path("keys")), {}), 1);
}

TEST_F(GenerateRunTest, AKeyFileOthersMayReadIsReplacedByAPrivateOne) {
  const std::string path = home_.Path("k.pem");
  for (mode_t mode : vosdk::config::testing::LooseModes()) {
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), mode);
    ASSERT_THAT(Generate(path), IsOk());
    EXPECT_EQ(Read(path), kPrivate);
    EXPECT_EQ(Mode(path), 0600u) << std::oct << mode;
  }
}

// A wait stopped at a bound leaves the upload going on: the private key is written all the
// same, and the run fails with the wait's error, naming where the key is.
TEST_F(GenerateRunTest, AnUnfinishedUploadKeepsThePrivateKey) {
  const std::string path = home_.Path("k.pem");
  iam_->unfinished = Error("waiting public key upload failed: timed out");
  EXPECT_THAT(Generate(path),
              IsErrorWithMessage("the private key of publickey-e00new is written to " + path +
                                 ", but its upload was not seen to finish: waiting public key "
                                 "upload failed: timed out"));
  EXPECT_EQ(Read(path), kPrivate);
  EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(GenerateRunTest, APipeIsWrittenToNotReplaced) {
  const std::string fifo = home_.Path("key.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = Read(fifo); });
  const Status s = Generate(fifo);
  reader.join();
  ASSERT_THAT(s, IsOk());
  EXPECT_EQ(got, kPrivate);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(GenerateRunTest, NoUploadWithoutAKeyPair) {
  const std::string path = home_.Path("k.pem");
  key_error_ = Error("no entropy");
  EXPECT_THAT(Generate(path), IsErrorWithMessage("key pair generation failed: no entropy"));
  EXPECT_THAT(iam_->uploads, ::testing::IsEmpty());
  EXPECT_EQ(Read(path), "") << "created empty at the start, never written";
  EXPECT_EQ(Mode(path), 0600u);
}

TEST(IamTreeTest, MissingGroupsAreNamed) {
  Command root("quorix");
  EXPECT_THAT(AddCustomCommands(root), IsErrorWithMessage("command group \"iam\" not found"));
  root.AddCommand(std::make_unique<Command>("iam"));
  EXPECT_THAT(AddCustomCommands(root),
              IsErrorWithMessage("command group \"iam v1 auth-public-key\" not found"));
}

TEST(GenerateFlagsTest, EachFlagLandsInItsOption) {
  struct Case {
    std::vector<std::string> argv;
    GenerateOptions want;
  };
  google::protobuf::Timestamp at;
  at.set_seconds(1767225600);  // 2026-01-01T00:00:00Z
  at.set_nanos(500000000);
  for (const Case& c : std::vector<Case>{
           {{}, {}},
           {{"--service-account-id", "serviceaccount-e00a", "--output", "/k.json"},
            {.service_account_id = "serviceaccount-e00a", .output = "/k.json"}},
           {{"--parent-id=project-e00p", "--output-format", "pem"},
            {.parent_id = "project-e00p", .output_format = kPEM}},
           {{"--expires-at", "2026-01-01T00:00:00.5Z"}, {.expires_at = at}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("generate");
    GenerateOptions bound;
    AddGenerateFlags(fs, bound);
    ASSERT_THAT(fs.Parse(c.argv), IsOk());
    const GenerateOptions o = ParsedGenerateOptions(bound, fs);
    EXPECT_EQ(o.service_account_id, c.want.service_account_id);
    EXPECT_EQ(o.parent_id, c.want.parent_id);
    EXPECT_EQ(o.output, c.want.output);
    EXPECT_EQ(o.output_format, c.want.output_format);
    ASSERT_EQ(o.expires_at.has_value(), c.want.expires_at.has_value());
    if (o.expires_at) {
      EXPECT_EQ(o.expires_at->seconds(), c.want.expires_at->seconds());
      EXPECT_EQ(o.expires_at->nanos(), c.want.expires_at->nanos());
    }
  }
}

TEST(GenerateFlagsTest, ATimeThatDoesNotReadFailsTheParse) {
  flags::FlagSet fs("generate");
  GenerateOptions bound;
  AddGenerateFlags(fs, bound);
  const std::vector<std::string> argv = {"--expires-at", "tomorrow"};
  Status s = fs.Parse(argv);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("invalid argument \"tomorrow\" for \"--expires-at\""));
  EXPECT_FALSE(ParsedGenerateOptions(bound, fs).expires_at.has_value());
}

}  // namespace
}  // namespace quorix::cli::iam
