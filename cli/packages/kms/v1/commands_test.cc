// The key-management v1 commands as the engine builds them from the schema and the recipe:
// the tree and its groups, and per method command its use line, Short, Example, argument
// limit, flags in order with kinds, defaults and annotations, `input_json_schema` and the
// old-help block (golden files testdata/<group>-<command>.txt), with the rules checked
// beside the goldens: flag order, required marks, enum options, the companions that read
// secrets from files, which flags keep their values out of error reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/kms/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::kms::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagNames;
using ::quorix::testing::FlagsWith;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kRequired[] = "quorix_annotation_required_flag";
const char* const kResources[] = {"asymmetric-key", "symmetric-key"};

class KmsV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"asymmetric-crypto", "sign-hash"}, {"asymmetric-crypto", "get-public-key"},
      {"asymmetric-crypto", "decrypt"},   {"asymmetric-key", "create"},
      {"asymmetric-key", "update"},       {"asymmetric-key", "get"},
      {"asymmetric-key", "get-by-name"},  {"asymmetric-key", "list"},
      {"asymmetric-key", "delete"},       {"asymmetric-key", "update-deletion-delay"},
      {"asymmetric-key", "undelete"},     {"symmetric-crypto", "encrypt"},
      {"symmetric-crypto", "decrypt"},    {"symmetric-crypto", "generate-data-key"},
      {"symmetric-key", "create"},        {"symmetric-key", "update"},
      {"symmetric-key", "rotate"},        {"symmetric-key", "get"},
      {"symmetric-key", "get-by-name"},   {"symmetric-key", "list"},
      {"symmetric-key", "delete"},        {"symmetric-key", "update-deletion-delay"},
      {"symmetric-key", "undelete"},
  };
}

TEST_F(KmsV1Test, TheVersionGroupHoldsKeysAndTheirCryptography) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("asymmetric-crypto", "asymmetric-key", "symmetric-crypto",
                                       "symmetric-key"));
  const std::map<std::string, std::string> shorts = {
      {"asymmetric-crypto", "Data plane for KMS asymmetric cryptography operations."},
      {"asymmetric-key", "Set of methods for managing asymmetric keys."},
      {"symmetric-crypto", "Set of methods that perform symmetric encryption and decryption."},
      {"symmetric-key", "Set of methods for managing symmetric KMS keys."},
  };
  for (const auto& [name, short_text] : shorts) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), short_text);
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
  }
  EXPECT_THAT(Names(Find({"asymmetric-crypto"})),
              ElementsAre("decrypt", "get-public-key", "sign-hash"));
  EXPECT_THAT(Names(Find({"asymmetric-key"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "undelete", "update", "update-deletion-delay"));
  EXPECT_THAT(Names(Find({"symmetric-crypto"})),
              ElementsAre("decrypt", "encrypt", "generate-data-key"));
  EXPECT_THAT(Names(Find({"symmetric-key"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "rotate", "undelete", "update", "update-deletion-delay"));
  EXPECT_EQ(Find({"symmetric-key", "operation"}).Short(),
            "Manage operations for SymmetricKey service.");
  EXPECT_EQ(Find({"asymmetric-key", "operation"}).Short(),
            "Manage operations for AsymmetricKey service.");
}

TEST_F(KmsV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_KMS_V1_TESTDATA), name);
  }
}

TEST_F(KmsV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : kResources) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_KMS_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

// Every secret of the two cryptographic services has a companion that reads it from a file
// or standard input, after the request flags; settings and key IDs have none.
TEST_F(KmsV1Test, SecretFlagsCanBeReadFromFiles) {
  const std::map<std::vector<std::string>, std::vector<std::string>> flags = {
      {{"symmetric-crypto", "encrypt"},
       {"key-id", "aad-context", "plaintext", "aad-context-file", "plaintext-file"}},
      {{"symmetric-crypto", "decrypt"},
       {"key-id", "aad-context", "ciphertext", "aad-context-file", "ciphertext-file"}},
      {{"symmetric-crypto", "generate-data-key"},
       {"key-id", "aad-context", "data-key-spec", "skip-plaintext", "aad-context-file"}},
      {{"asymmetric-crypto", "sign-hash"}, {"key-id", "hash", "hash-file"}},
      {{"asymmetric-crypto", "decrypt"}, {"key-id", "ciphertext", "ciphertext-file"}},
      {{"asymmetric-crypto", "get-public-key"}, {"key-id"}},
  };
  for (const auto& [path, names] : flags) {
    Command& cmd = Find(path);
    EXPECT_EQ(FlagNames(cmd), names) << path[0] << " " << path[1];
    for (const std::string& name : names) {
      flags::Flag* flag = cmd.Flags().Lookup(name);
      ASSERT_NE(flag, nullptr) << name;
      const bool companion = name.ends_with("-file");
      // The companion is the command's own flag, shown under "Flags:" of the old help.
      EXPECT_EQ(flag->Annotation(kGeneratedFromProto) == nullptr, companion) << name;
      const bool secret =
          name == "aad-context" || name == "plaintext" || name == "ciphertext" || name == "hash";
      EXPECT_EQ(flag->Secret(), secret) << path[1] << " --" << name;
    }
  }
  flags::Flag* file = Find({"symmetric-crypto", "encrypt"}).Flags().Lookup("plaintext-file");
  EXPECT_EQ(file->value().Type(), "string");
  EXPECT_THAT(file->Usage(), HasSubstr("Read --plaintext from this file, its raw bytes (\"-\" "
                                       "for standard input)"));
  EXPECT_THAT(HelpBlock(Find({"symmetric-crypto", "encrypt"})), Not(HasSubstr("-file")));
}

TEST_F(KmsV1Test, RequiredMarksFollowTheWholeChain) {
  const std::map<std::vector<std::string>, std::vector<std::string>> marked = {
      {{"symmetric-key", "create"}, {"parent-id", "algorithm"}},
      {{"asymmetric-key", "create"}, {"parent-id", "algorithm"}},
      {{"symmetric-key", "get"}, {"id"}},
      {{"symmetric-key", "get-by-name"}, {"parent-id", "name"}},
      {{"symmetric-key", "list"}, {"parent-id"}},
      {{"symmetric-key", "update-deletion-delay"}, {"id", "deletion-delay"}},
      {{"symmetric-key", "rotate"}, {"id"}},
      {{"symmetric-key", "undelete"}, {"id"}},
      {{"symmetric-crypto", "generate-data-key"}, {"key-id", "data-key-spec"}},
      {{"asymmetric-crypto", "sign-hash"}, {"key-id", "hash"}},
      {{"symmetric-key", "update"}, {}},
  };
  for (const auto& [path, names] : marked)
    EXPECT_EQ(FlagsWith(Find(path), kRequired), names) << path[0] << " " << path[1];
}

// The algorithms offer their named values only, in number order (AES has no value 2).
TEST_F(KmsV1Test, EnumFlagsOfferTheirNamedValues) {
  const struct {
    std::vector<std::string> path;
    std::string flag;
    std::vector<std::string> names;
  } cases[] = {
      {{"symmetric-key", "create"}, "algorithm", {"aes_128", "aes_256"}},
      {{"symmetric-crypto", "generate-data-key"}, "data-key-spec", {"aes_128", "aes_256"}},
      {{"asymmetric-key", "create"},
       "algorithm",
       {"ecdsa_nist_p256_sha_256", "ecdsa_nist_p384_sha_384", "rsa_4096_enc_oaep_sha_256"}},
  };
  for (const auto& c : cases) {
    Command& cmd = Find(c.path);
    cmd.Flags();
    const CompletionFunc* complete = cmd.GetFlagCompletionFunc(c.flag);
    ASSERT_NE(complete, nullptr) << c.flag;
    EXPECT_EQ((*complete)(cmd, {}, "").items, c.names) << c.path[0];
  }
  Command& gdk = Find({"symmetric-crypto", "generate-data-key"});
  EXPECT_TRUE(gdk.Flags().Set("data-key-spec", "AES_256"));
  auto refused = gdk.Flags().Set("data-key-spec", "aes-256");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().Message(), HasSubstr("Possible values: aes_128|aes_256"));
}

TEST_F(KmsV1Test, AsyncTextsTellWhatTheCommandPrints) {
  const std::string resource =
      "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
      "its resource";
  const std::string operation =
      "If set, returns operation id. Otherwise, waits for the operation to complete";
  const std::map<std::vector<std::string>, std::string> texts = {
      {{"symmetric-key", "create"}, resource},
      {{"symmetric-key", "update"}, resource},
      {{"symmetric-key", "rotate"}, resource},
      {{"symmetric-key", "update-deletion-delay"}, resource},
      {{"symmetric-key", "undelete"}, resource},
      {{"symmetric-key", "delete"}, operation},
      {{"asymmetric-key", "update-deletion-delay"}, resource},
      {{"asymmetric-key", "delete"}, operation},
  };
  for (const auto& [path, text] : texts)
    EXPECT_EQ(Find(path).Flags().Lookup("async")->Usage(), text) << path[0] << " " << path[1];
  for (const char* crypto : {"encrypt", "decrypt", "generate-data-key"})
    EXPECT_EQ(Find({"symmetric-crypto", crypto}).Flags().Lookup("async"), nullptr) << crypto;
}

TEST_F(KmsV1Test, ArgumentLimitsFollowTheIdArgument) {
  for (const auto& [path, limit] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"symmetric-key", "get"}, 2},
           {{"symmetric-key", "rotate"}, 2},
           {{"symmetric-key", "update-deletion-delay"}, 2},
           {{"asymmetric-key", "undelete"}, 2},
           {{"symmetric-key", "get-by-name"}, 1},
           {{"symmetric-key", "list"}, 1},
           {{"symmetric-crypto", "encrypt"}, 1},
           {{"asymmetric-crypto", "sign-hash"}, 1},
       }) {
    quorix::testing::ExpectAtMostArgs(Find(path), limit);
  }
  EXPECT_EQ(Find({"symmetric-key", "update-deletion-delay"}).Use(), "update-deletion-delay [id]");
  EXPECT_EQ(Find({"symmetric-crypto", "encrypt"}).Use(), "encrypt");
  // Names are not normalised: the snake-case spelling is no flag.
  EXPECT_EQ(Find({"symmetric-key", "get"}).Flags().Lookup("show_scheduled_for_deletion"), nullptr);
}

}  // namespace
}  // namespace quorix::cli::generated::kms::v1::commands
