#include "conversion/normalizers/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/testing/error_matchers.h"

namespace conversion::normalizers {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

NormalizerPtr Named(std::string name) {
  return NewNormalizerFromFunc(std::move(name), "doc", [](std::string_view text) {
    return Normalized{std::string(text) + "+", {}};
  });
}

TEST(RegistryTest, HoldsTheBuiltInsFromFirstUse) {
  for (const char* name : {"pem_blocks", "lowercase", "trim_left", "trim_right", "trim"}) {
    const NormalizerPtr n = Get(name);
    ASSERT_NE(n, nullptr) << name;
    EXPECT_EQ(n->Name(), name);
  }
  EXPECT_EQ(Get("unknown"), nullptr);
  EXPECT_EQ(Get(""), nullptr);
}

TEST(RegistryTest, TrimIsCompositionOfTrimLeftThenTrimRight) {
  const NormalizerPtr trim = Get("trim");
  EXPECT_EQ(trim->Normalize(" \t\r\n a b \n\r\t ").text, "a b");
  EXPECT_EQ(trim->Documentation(),
            "Applies the following normalization rules in order:\n"
            "- trim_left: Removes all leading whitespace characters (spaces, tabs, newlines, "
            "etc.) from the string.\n"
            "- trim_right: Removes all trailing whitespace characters (spaces, tabs, newlines, "
            "etc.) from the string.\n");
}

TEST(RegistryTest, RegisterAddsEveryNormalizerOfTheList) {
  Register({Named("registry_test_a"), Named("registry_test_b")});
  ASSERT_NE(Get("registry_test_a"), nullptr);
  EXPECT_EQ(Get("registry_test_b")->Normalize("x").text, "x+");
}

TEST(RegistryTest, CompositionByNames) {
  const std::string members[] = {"lowercase", "trim"};
  auto n = NewCompositionNormalizer("lower_trim", members);
  ASSERT_THAT(n, IsOk());
  EXPECT_EQ((*n)->Name(), "lower_trim");
  EXPECT_EQ((*n)->Normalize("  ÄBC\n").text, "äbc");
  // A composition is not registered by being made.
  EXPECT_EQ(Get("lower_trim"), nullptr);
}

TEST(RegistryTest, CompositionNamesTheFirstUnknownMember) {
  const std::string members[] = {"trim", "nope1", "nope2"};
  EXPECT_THAT(NewCompositionNormalizer("x", members),
              IsErrorWithMessage("unknown normalizer name in composition: nope1"));
}

TEST(RegistryTest, ConcurrentRegisterAndGet) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        Register({Named("concurrent_" + std::to_string(t) + "_" + std::to_string(i))});
        EXPECT_NE(Get("trim"), nullptr);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_NE(Get("concurrent_7_49"), nullptr);
}

using RegistryDeathTest = testing::Test;

TEST_F(RegistryDeathTest, DuplicateOfBuiltInAbortsWithName) {
  EXPECT_DEATH(Register({Named("trim")}), "^duplicate normalizer name in registry: trim\n");
}

TEST_F(RegistryDeathTest, DuplicateWithinOneListAborts) {
  EXPECT_DEATH(Register({Named("dup_in_list"), Named("dup_in_list")}),
               "duplicate normalizer name in registry: dup_in_list");
}

TEST_F(RegistryDeathTest, DuplicateAsFirstUseStillSeesBuiltIns) {
  // In a fresh process the registry is first used by this Register: the built-ins come first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH({ Register({Named("lowercase")}); },
               "duplicate normalizer name in registry: lowercase");
}

}  // namespace
}  // namespace conversion::normalizers
