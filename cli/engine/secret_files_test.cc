// SecretFiles over the MLflow create request, whose admin password is the one sensitive
// string: which flags get a companion, and what Apply makes of files and standard input.
#include "cli/engine/secret_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/error_matchers.h"
#include "cli/core/command.h"
#include "quorix/msp/mlflow/v1alpha1/cluster_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::quorix::IsErrorWithMessage;
using ::quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Profile kProfile{.secret_flag_sources = SecretFlagSources::kValueOrFile};

class SecretFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf_ = RequestFlags::Build(*::quorix::msp::mlflow::v1alpha1::CreateClusterRequest::descriptor(),
                              kProfile, FieldSelection::kCreate);
    cmd_.Flags().AddFlagSet(rf_->Set());
    secrets_.Define(cmd_, *rf_);
    cmd_.SetIn(&in_);
    char dir[] = "/tmp/secret-files-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return dir_ + "/" + name;
  }

  Status Given(const std::string& path, std::string_view input = "") {
    EXPECT_THAT(cmd_.Flags().Set("admin-password-file", path), IsOk());
    return secrets_.Apply(cmd_, input);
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

TEST_F(SecretFilesTest, OnlySensitiveStringsGetACompanion) {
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
                          Profile{}, FieldSelection::kCreate);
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
  EXPECT_THAT(secrets_.Apply(cmd_, ""), IsOk());
  EXPECT_FALSE(PasswordGiven());
  EXPECT_EQ(in_.tellg(), 0);
}

TEST_F(SecretFilesTest, MistakesAreBadInputWithoutTheText) {
  const std::string missing = dir_ + "/missing";
  EXPECT_THAT(Given(missing), IsErrorWithMessage("read --admin-password-file: open \"" + missing +
                                                 "\": No such file or directory"));
  const std::string empty = File("empty", "\n");
  EXPECT_THAT(Given(empty), IsErrorWithMessage("--admin-password-file: \"" + empty +
                                               "\" holds no value for --admin-password"));
  EXPECT_THAT(Given(""), IsErrorWithMessage("--admin-password-file: no file named"));
  in_.str("secret");
  EXPECT_THAT(Given("-", "-"),
              IsErrorWithMessage(
                  "--admin-password-file -: standard input is read for another value already"));
  EXPECT_FALSE(PasswordGiven());
}

}  // namespace
}  // namespace quorix::cli::engine
