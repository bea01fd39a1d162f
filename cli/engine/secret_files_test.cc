// SecretFiles over the MLflow create request, whose admin password is the one sensitive
// string, and over requests with sensitive bytes and JSON lists: which flags get a
// companion, and what Apply makes of files and standard input by the field's type.
#include "cli/engine/secret_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/base64.h"
#include "base/testing/error_matchers.h"
#include "cli/core/command.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/flags/builtin_values.h"
#include "quorix/keepcask/v1/secret_version_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "quorix/msp/mlflow/v1alpha1/cluster_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::quorix::IsErrorWithMessage;
using ::quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr PackageProfile kProfile{.secret_flag_sources = SecretFlagSources::kValueOrFile};

class SecretFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf_ = RequestFlags::Build(*::quorix::msp::mlflow::v1alpha1::CreateClusterRequest::descriptor(),
                              kProfile, FieldSelection::kCreate);
    cmd_.Flags().AddFlagSet(rf_->Set());
    secrets_.Define(cmd_, *rf_);
    cmd_.SetIn(&in_);
    std::string dir = (std::filesystem::temp_directory_path() / "secret-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return dir_ + "/" + name;
  }

  Status Given(const std::string& path, std::string_view input = "") {
    testing_tree::StepRun run(cmd_, testing_tree::RootContext(cmd_.TreeContext()),
                              std::vector<std::string>{"--admin-password-file=" +
                                                       path});  // a step of a run of the command
    return secrets_.Apply(run.run, input);
  }

  std::string Password() {
    return std::string(cmd_.Flags().GetString("admin-password").value_or("?"));
  }
  bool PasswordGiven() { return cmd_.Flags().Lookup("admin-password")->Changed(); }

  std::unique_ptr<RequestFlags> rf_;
  Command cmd_{"create"};
  SecretFiles secrets_;
  std::istringstream in_;
  std::string dir_;
};

TEST_F(SecretFilesTest, OnlySecretFlagsGetACompanion) {
  EXPECT_THAT(secrets_.SecretFlags(), ElementsAre("admin-password"));
  const flags::Flag* file = cmd_.Flags().Lookup("admin-password-file");
  ASSERT_NE(file, nullptr);
  for (const auto& a : file->Annotations()) {
    EXPECT_NE(a.key, "field_mask");  // no field of its own: never in a reset mask
    EXPECT_NE(a.key, "generated_from_proto");
  }
  // The bootstrap password below two levels of a PostgreSQL update gets one too.
  auto update =
      RequestFlags::Build(*::quorix::msp::postgresql::v1alpha1::UpdateClusterRequest::descriptor(),
                          kProfile, FieldSelection::kUpdate);
  Command other("update");
  other.Flags().AddFlagSet(update->Set());
  SecretFiles pg;
  pg.Define(other, *update);
  EXPECT_THAT(pg.SecretFlags(), ElementsAre("bootstrap-user-password"));
  // Without the profile's option the command stays as it was.
  auto plain =
      RequestFlags::Build(*::quorix::msp::mlflow::v1alpha1::CreateClusterRequest::descriptor(),
                          PackageProfile{}, FieldSelection::kCreate);
  Command bare("create");
  bare.Flags().AddFlagSet(plain->Set());
  EXPECT_EQ(bare.Flags().Lookup("admin-password-file"), nullptr);
}

TEST_F(SecretFilesTest, AFileOrStandardInputBecomesTheGivenValue) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"pa55", "pa55"},         {"pa55\n", "pa55"}, {"pa55\r\n", "pa55"},
      {"pa55\n\n", "pa55\n"},  // one line break is the file's, the rest the secret's
      {" spaced ", " spaced "},
  };
  for (const auto& c : cases) {
    ASSERT_THAT(Given(File("pw", c.text)), IsOk()) << c.text;
    EXPECT_EQ(Password(), c.want);
    EXPECT_TRUE(PasswordGiven());
  }
  in_.str("from-stdin\n");
  ASSERT_THAT(Given("-"), IsOk());
  EXPECT_EQ(Password(), "from-stdin");
}

TEST_F(SecretFilesTest, NothingIsReadWhenTheCompanionIsNotGiven) {
  in_.str("unread");
  testing_tree::StepRun run(cmd_, testing_tree::RootContext(cmd_.TreeContext()));
  EXPECT_THAT(secrets_.Apply(run.run, ""), IsOk());
  EXPECT_FALSE(PasswordGiven());
  EXPECT_EQ(in_.tellg(), 0);
}

TEST_F(SecretFilesTest, MistakesAreBadInputWithoutTheText) {
  const std::string missing = dir_ + "/missing";
  EXPECT_THAT(Given(missing), IsErrorWithMessage("read --admin-password-file: open " + missing +
                                                 ": no such file or directory"));
  const std::string empty = File("empty", "\n");
  EXPECT_THAT(Given(empty), IsErrorWithMessage("--admin-password-file: \"" + empty +
                                               "\" holds no value for --admin-password"));
  EXPECT_THAT(Given(""), IsErrorWithMessage("--admin-password-file: no file named"));
  in_.str("secret");
  EXPECT_THAT(Given("-", "-"),
              IsErrorWithMessage("standard input holds the request input (\"-\"), so "
                                 "--admin-password-file cannot read it too"));
  EXPECT_FALSE(PasswordGiven());
  EXPECT_EQ(in_.tellg(), 0);  // refused before anything was read
}

// One command whose request holds secrets of every form: the companions follow the
// request flags, and what each reads becomes its flag's value by the field's type.
class SecretFormsTest : public SecretFilesTest {
 protected:
  struct Built {
    std::unique_ptr<RequestFlags> rf;
    std::unique_ptr<Command> cmd;
    SecretFiles secrets;
  };
  static std::unique_ptr<Built> Build(const google::protobuf::Descriptor& request) {
    auto b = std::make_unique<Built>();
    b->rf = RequestFlags::Build(request, kProfile, FieldSelection::kCreate);
    b->cmd = std::make_unique<Command>("create");
    b->cmd->Flags().AddFlagSet(b->rf->Set());
    b->secrets.Define(*b->cmd, *b->rf);
    return b;
  }
};

TEST_F(SecretFormsTest, BytesKeepEveryByteAndJsonListsTheirText) {
  auto encrypt = Build(*::quorix::kms::v1::SymmetricEncryptRequest::descriptor());
  EXPECT_THAT(encrypt->secrets.SecretFlags(), ElementsAre("aad-context", "plaintext"));
  auto version = Build(*::quorix::keepcask::v1::CreateSecretVersionRequest::descriptor());
  EXPECT_THAT(version->secrets.SecretFlags(), ElementsAre("payload"));

  const std::string raw("\x00\x01\xff line\r\n", 10);
  const std::string list = R"([{"key": "k", "text_value": "v"}])"
                           "\n";
  const struct {
    Built* built;
    std::string flag;
    std::string text;
    std::string want;
  } cases[] = {
      // Raw bytes: the trailing line break is part of the data, and so is a lone one.
      {encrypt.get(), "plaintext", raw, Base64Encode(raw)},
      {encrypt.get(), "aad-context", "\n", Base64Encode("\n")},
      {encrypt.get(), "plaintext", "", ""},  // an empty plaintext is a plaintext
      {version.get(), "payload", list, list},
  };
  for (const auto& c : cases) {
    Command& cmd = *c.built->cmd;
    cmd.Flags().Lookup(c.flag)->SetChanged(false);
    ASSERT_THAT(cmd.Flags().Set(c.flag + "-file", File("f", c.text)), IsOk());
    {
      testing_tree::StepRun run(cmd, testing_tree::RootContext(cmd.TreeContext()));
      ASSERT_THAT(c.built->secrets.Apply(run.run, ""), IsOk()) << c.flag;
    }
    EXPECT_EQ(cmd.Flags().Lookup(c.flag)->value().String(), c.want) << c.flag;
    EXPECT_TRUE(cmd.Flags().Lookup(c.flag)->Changed()) << c.flag;
    ASSERT_THAT(cmd.Flags().Set(c.flag + "-file", ""), IsOk());
    cmd.Flags().Lookup(c.flag + "-file")->SetChanged(false);
  }
  auto bound = encrypt->rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
}

TEST_F(SecretFormsTest, TwoCompanionsCannotShareStandardInput) {
  auto encrypt = Build(*::quorix::kms::v1::SymmetricEncryptRequest::descriptor());
  std::istringstream in("data");
  encrypt->cmd->SetIn(&in);
  ASSERT_THAT(encrypt->cmd->Flags().Set("plaintext-file", "-"), IsOk());
  ASSERT_THAT(encrypt->cmd->Flags().Set("aad-context-file", "-"), IsOk());
  testing_tree::StepRun run(*encrypt->cmd, testing_tree::RootContext(encrypt->cmd->TreeContext()));
  EXPECT_THAT(encrypt->secrets.Apply(run.run, ""),
              IsErrorWithMessage(
                  "--aad-context-file and --plaintext-file cannot both read standard input"));
  EXPECT_EQ(in.tellg(), 0);
  EXPECT_FALSE(encrypt->cmd->Flags().Lookup("plaintext")->Changed());
}

}  // namespace
}  // namespace quorix::cli::engine
