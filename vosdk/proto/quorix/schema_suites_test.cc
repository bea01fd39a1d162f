// The bodies of the shared schema suites (schema_testing.h). GoogleTest takes a suite name
// once per program, so they are defined here alone and linked into the program of every
// package test that instantiates them, under the package's own prefix.
#include <gtest/gtest.h>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

TEST_P(SchemaPackageCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().name), GetParam().expected);
}

TEST_P(SchemaFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

TEST_P(SchemaContentFreeFileTest, ResolvesByPathWithItsPackageAlone) {
  ExpectContentFree(GetParam().path, GetParam().package);
}

TEST_P(SchemaFileShapeTest, ImportsAndDeclarationsInOrder) { ExpectFileShape(GetParam()); }

TEST_P(SchemaServiceTest, LabelDeprecationAndUnaryMethodsInOrder) { ExpectService(GetParam()); }

TEST_P(SchemaDeclarationOrderTest, KeepsSchemaOrder) { ExpectDeclarationOrder(GetParam()); }

TEST_P(SchemaFieldRulesTest, AsTheSchemaMarksThem) { ExpectRules(GetParam()); }

}  // namespace
}  // namespace vosdk::proto::schema_testing
