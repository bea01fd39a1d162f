#include "vosdk/proto/census/census.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vosdk::proto {
namespace {

using ::testing::Contains;

// Every file of the schema is registered, whether or not code refers to it.
TEST(CensusTest, RegistersSchemaFiles) {
  std::vector<std::string> files = RegisteredFiles();
  EXPECT_THAT(files, Contains("quorix/annotations.proto"));
  EXPECT_THAT(files, Contains("google/rpc/status.proto"));
  EXPECT_THAT(files, Contains("buf/validate/validate.proto"));
}

struct CensusCase {
  std::string package;
  Census expected;
};

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.package; }

class PackageCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(PackageCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().package), GetParam().expected);
}

// Add a line for each package of the schema, with the counts the schema gives for it.
INSTANTIATE_TEST_SUITE_P(
    Schema, PackageCensusTest,
    ::testing::Values(
        CensusCase{"quorix", {.files = 1, .messages = 10, .enums = 3, .extensions = 24}},
        CensusCase{"google.rpc", {.files = 2, .messages = 1, .enums = 1}},
        CensusCase{"buf.validate", {.files = 1, .messages = 27, .enums = 2, .extensions = 4}},
        CensusCase{"quorix.common.v1",
                   {.files = 8,
                    .messages = 34,
                    .map_entries = 2,
                    .enums = 6,
                    .services = 1,
                    .methods = 2}},
        CensusCase{"quorix.common.v1alpha1",
                   {.files = 3,
                    .content_free_files = 1,
                    .messages = 6,
                    .map_entries = 1,
                    .services = 1,
                    .methods = 2}},
        CensusCase{"quorix.common.error.v1alpha1", {.files = 2, .messages = 14, .enums = 1}}),
    [](const ::testing::TestParamInfo<CensusCase>& info) {
      std::string name = info.param.package;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace vosdk::proto
