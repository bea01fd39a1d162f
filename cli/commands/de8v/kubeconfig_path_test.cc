#include "cli/commands/de8v/kubeconfig_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::de8v {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;

// A working folder of its own, where the entries of KUBECONFIG are found.
class KubeconfigPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = std::filesystem::current_path();
    char dir[] = "/tmp/kubeconfig_path_test.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = std::filesystem::canonical(dir);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_cwd_);
    std::filesystem::remove_all(dir_);
  }
  // Makes exactly the files `existing` in the working folder.
  void Lay(const std::vector<std::string>& existing) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::filesystem::remove_all(entry.path());
    }
    for (const std::string& name : existing) std::ofstream(dir_ / name) << "kind: Config\n";
  }

  std::filesystem::path dir_;
  std::filesystem::path saved_cwd_;
};

// The file kubectl writes for each KUBECONFIG (as kubectl picks it: entries as written,
// repeats dropped, the only one, else the first that exists, else the last).
TEST_F(KubeconfigPathTest, KubeconfigIsReadAsKubectlReadsIt) {
  const struct {
    std::string env;
    std::vector<std::string> existing;
    std::string want;
  } cases[] = {
      {"a:b", {}, "b"},
      {"a:b", {"a"}, "a"},
      {"a:b", {"b"}, "b"},
      {"a:b", {"a", "b"}, "a"},
      {"a:b:c", {"b", "c"}, "b"},
      {"a::b", {}, "b"},
      {":a", {}, "a"},
      {"b:a:b", {}, "a"},
      {"b:a:b", {"b"}, "b"},
      {"a:", {"a"}, "a"},
      {"a", {}, "a"},
      {"sub/kc:other", {}, "other"},
      {"~/kc", {}, "~/kc"},
      {"~x/y:~", {}, "~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    Lay(c.existing);
    EXPECT_EQ(KubeconfigPath("", c.env, "/home/ann").value_or("<error>"), c.want);
  }
  // A link counts as the file it leads to; one that leads nowhere as none.
  Lay({"target"});
  std::filesystem::create_symlink("target", dir_ / "link");
  std::filesystem::create_symlink("missing", dir_ / "dangling");
  EXPECT_EQ(KubeconfigPath("", "link:other", "").value_or(""), "link");
  EXPECT_EQ(KubeconfigPath("", "dangling:other", "").value_or(""), "other");
}

// An empty entry names no file: picked, it is refused before anything is read or made.
TEST_F(KubeconfigPathTest, AnEmptyEntryPickedIsRefused) {
  Lay({});
  for (const std::string env : {"a:", "::", ":", "a::"}) {
    SCOPED_TRACE(env);
    Result<std::string> path = KubeconfigPath("", env, "/home/ann");
    EXPECT_THAT(path, IsErrorKind<errors::BadInputError>());
    EXPECT_THAT(path, IsErrorWithMessage("open : no such file or directory (KUBECONFIG \"" + env +
                                         "\" picks its empty entry)"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// The flag follows the path flags' rule, whatever KUBECONFIG holds; without either, the
// file under HOME.
TEST_F(KubeconfigPathTest, TheFlagIsAPathFlagAndHomeTheDefault) {
  Lay({"a"});
  const struct {
    std::string flag, home, want;
  } cases[] = {
      {"/x/../kc", "/home/ann", "/kc"},
      {"sub/./kc", "/home/ann", dir_.string() + "/sub/kc"},
      {"~/kc", "/home/ann", "/home/ann/kc"},
      {"~", "/home/ann", "/home/ann"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KubeconfigPath(c.flag, "a", c.home).value_or(""), c.want) << c.flag;
  }
  for (const std::string flag : {"~x/y", "~nosuchuser/y", "~~"}) {
    Result<std::string> path = KubeconfigPath(flag, "", "/home/ann");
    EXPECT_THAT(path, IsErrorKind<BadPathError>()) << flag;
    EXPECT_THAT(path, IsErrorKind<errors::BadInputError>()) << flag;
    EXPECT_THAT(path, IsErrorWithMessage("cannot expand \"" + flag +
                                         "\": only \"~\" and \"~/\" name the home directory"));
  }
  EXPECT_EQ(KubeconfigPath("", "", "/home/ann/").value_or(""), "/home/ann/.kube/config");
  EXPECT_EQ(KubeconfigPath("", "", "/home/ann").value_or(""), "/home/ann/.kube/config");
  EXPECT_EQ(KubeconfigPath("", "", "").value_or(""), ".kube/config");
}

}  // namespace
}  // namespace quorix::cli::de8v
