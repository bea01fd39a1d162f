// Every command package of the checkout (a recipe under cli/packages) has its version group
// registered, once, in a program that links the packages as quorix does: a package left
// out of the program's list, or a registration the link dropped, fails here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/packages/root.h"
#include "tests/buildtree/build_tree.h"

namespace quorix::entry {
namespace {

// "msp mlflow v1alpha1" for each cli/packages/msp/mlflow/v1alpha1/recipe.cc.
std::vector<std::string> PackagesOfTheCheckout() {
  const std::filesystem::path root = quorix::testing::SourceTreePath(QUORIX_PACKAGES_DIR);
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "recipe.cc") continue;
    std::string path;
    for (const auto& word : std::filesystem::relative(entry.path().parent_path(), root)) {
      if (!path.empty()) path += ' ';
      path += word.string();
    }
    paths.push_back(path);
  }
  return paths;
}

TEST(CommandPackagesTest, EveryPackageOfTheCheckoutIsRegisteredOnce) {
  const std::vector<std::string> packages = PackagesOfTheCheckout();
  ASSERT_FALSE(packages.empty());
  std::vector<std::string> registered;
  // Lists the registrations without building a version group; they stay for the entry.
  EXPECT_THAT(cli::generated::BuildRegisteredRoot([&](std::string_view path) {
                registered.emplace_back(path);
                return false;
              }),
              IsOk());
  EXPECT_THAT(registered, ::testing::UnorderedElementsAreArray(packages));
}

}  // namespace
}  // namespace quorix::entry
