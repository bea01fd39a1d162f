// What the log sanitizer does to the example audit messages: the sensitive string of the
// test resource is hidden wherever a message reaches it, and every google.protobuf.Any of
// the test messages is decoded with the registered types, sanitised by its own type's
// rules and encoded again under the standard type URL; what cannot be decoded becomes an
// empty google.protobuf.Empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::IsEmpty;

TEST(ExampleAuditSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.example.audit.demo.v1", &count),
            (std::set<std::string>{"TestResource", "MovableTestResource", "TestResourceSpec",
                                   "CreateTestResourceRequest", "CreateTestResourcesBatchRequest",
                                   "UpdateTestResourceBatchRequest", "UpdateTestResourceRequest"}));
  EXPECT_EQ(count, 12);
  EXPECT_EQ(SanitizedMessages("quorix.example.audit.test", &count),
            (std::set<std::string>{"TestMessagePublicWithAny", "TestMessagePublicWithRepeatedAny",
                                   "TestMessageWithAnyFromAnotherPackage",
                                   "TestMessagePublicWithCommonTypes",
                                   "TestMessageWithNestedPublicWithAny"}));
  EXPECT_EQ(count, 22);
  EXPECT_THAT(SanitizedMessages("quorix.example.audit.another", &count), IsEmpty());
}

class ExampleAuditSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(ExampleAuditSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string Demo(const char* name) { return std::string("quorix.example.audit.demo.v1.") + name; }
std::string Test(const char* name) { return std::string("quorix.example.audit.test.") + name; }

constexpr char kResource[] =
    R"(metadata { id: "r" labels { key: "k" value: "v" } }
       spec { regular_field: "plain" sensitive_field: "secret" } status { state: ERROR })";
constexpr char kResourceHidden[] =
    R"(metadata { id: "r" labels { key: "k" value: "v" } }
       spec { regular_field: "plain" sensitive_field: "**HIDDEN**" } status { state: ERROR })";

INSTANTIATE_TEST_SUITE_P(
    Demo, ExampleAuditSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SpecEmptySensitiveHidden", Demo("TestResourceSpec"),
                     R"(regular_field: "plain")",
                     R"(regular_field: "plain" sensitive_field: "**HIDDEN**")"},
        SanitizeCase{"Resource", Demo("TestResource"), kResource, kResourceHidden},
        SanitizeCase{"MovableResource", Demo("MovableTestResource"), kResource, kResourceHidden},
        SanitizeCase{"ResourceWithoutSpecUnchanged", Demo("TestResource"),
                     R"(metadata { id: "r" } status { state: CREATED })",
                     R"(metadata { id: "r" } status { state: CREATED })"},
        SanitizeCase{"Create", Demo("CreateTestResourceRequest"),
                     R"(spec { sensitive_field: "s" })",
                     R"(spec { sensitive_field: "**HIDDEN**" })"},
        SanitizeCase{"Update", Demo("UpdateTestResourceRequest"),
                     R"(metadata { id: "r" } spec { sensitive_field: "s" })",
                     R"(metadata { id: "r" } spec { sensitive_field: "**HIDDEN**" })"},
        SanitizeCase{
            "CreateBatchKeepsEntriesWithoutSpec", Demo("CreateTestResourcesBatchRequest"),
            R"(resources { spec { sensitive_field: "a" } } resources { metadata { id: "b" } }
                        resources { } resources { spec { regular_field: "c" } })",
            R"(resources { spec { sensitive_field: "**HIDDEN**" } }
                        resources { metadata { id: "b" } } resources { }
                        resources { spec { regular_field: "c" sensitive_field: "**HIDDEN**" } })"},
        SanitizeCase{
            "UpdateBatch", Demo("UpdateTestResourceBatchRequest"),
            R"(requests { spec { sensitive_field: "a" } } requests { metadata { id: "b" } })",
            R"(requests { spec { sensitive_field: "**HIDDEN**" } }
                        requests { metadata { id: "b" } })"},
        SanitizeCase{"GetRequestUnchanged", Demo("GetTestResourceRequest"), R"(id: "r")",
                     R"(id: "r")"}));

constexpr char kSpecAny[] =
    R"([type.googleapis.com/quorix.example.audit.demo.v1.TestResourceSpec] {
         regular_field: "plain" sensitive_field: "secret" })";
constexpr char kSpecAnyHidden[] =
    R"([type.googleapis.com/quorix.example.audit.demo.v1.TestResourceSpec] {
         regular_field: "plain" sensitive_field: "**HIDDEN**" })";
constexpr char kEmptyAny[] = R"(type_url: "type.googleapis.com/google.protobuf.Empty")";

std::string Any(const char* field, const char* body) {
  return std::string(field) + " { " + body + " }";
}

INSTANTIATE_TEST_SUITE_P(
    TestMessages, ExampleAuditSanitizeTable,
    ::testing::Values(
        SanitizeCase{"WithoutAnyUnchanged", Test("TestMessagePublicWithAny"),
                     R"(public_string: "p")", R"(public_string: "p")"},
        SanitizeCase{"AnyOfASensitiveType", Test("TestMessagePublicWithAny"),
                     R"(public_string: "p" )" + Any("any", kSpecAny),
                     R"(public_string: "p" )" + Any("any", kSpecAnyHidden)},
        SanitizeCase{"EmptyTypeUrl", Test("TestMessagePublicWithAny"),
                     R"(public_string: "p" any { value: "\010\001" })",
                     R"(public_string: "p" )" + Any("any", kEmptyAny)},
        SanitizeCase{"UnregisteredType", Test("TestMessagePublicWithAny"),
                     R"(any { type_url: "type.googleapis.com/no.such.Type" value: "x" })",
                     Any("any", kEmptyAny)},
        SanitizeCase{
            "UndecodableBytes", Test("TestMessagePublicWithAny"),
            R"(any { type_url: "type.googleapis.com/quorix.example.audit.demo.v1.TestResourceSpec"
                              value: "\377" })",
            Any("any", kEmptyAny)},
        // A registered type without a sanitizer is encoded again: the value under number 1,
        // which its type lacks, is gone, and the prefix becomes the standard one.
        SanitizeCase{"ReencodedUnderTheStandardPrefix",
                     Test("TestMessageWithAnyFromAnotherPackage"),
                     R"(public_string: "p"
                        any { type_url: "example.com/quorix.example.audit.another.TestMessageAnotherPackageWithPrivateField"
                              value: "\n\001x\022\001y" })",
                     R"(public_string: "p"
                        any { type_url: "type.googleapis.com/quorix.example.audit.another.TestMessageAnotherPackageWithPrivateField"
                              value: "\022\001y" })"},
        SanitizeCase{"RepeatedAnyOneFailsOthersMasked", Test("TestMessagePublicWithRepeatedAny"),
                     std::string(R"(public_string: "p" )") + Any("anies", kSpecAny) +
                         R"( anies { type_url: "type.googleapis.com/no.such.Type" } )" +
                         Any("anies", kSpecAny),
                     std::string(R"(public_string: "p" )") + Any("anies", kSpecAnyHidden) + " " +
                         Any("anies", kEmptyAny) + " " + Any("anies", kSpecAnyHidden)},
        SanitizeCase{"CommonTypesKeepTimeAndDuration", Test("TestMessagePublicWithCommonTypes"),
                     Any("any", kSpecAny) +
                         R"( time { seconds: 1700000000 nanos: 5 } duration { seconds: 90 })",
                     Any("any", kSpecAnyHidden) +
                         R"( time { seconds: 1700000000 nanos: 5 } duration { seconds: 90 })"},
        SanitizeCase{
            "NestedThroughItsOwnSanitizer", Test("TestMessageWithNestedPublicWithAny"),
            std::string(R"(public_string: "p" publicWithAny { )") + Any("any", kSpecAny) + " }",
            std::string(R"(public_string: "p" publicWithAny { )") + Any("any", kSpecAnyHidden) +
                " }"},
        SanitizeCase{"NestedAbsentUnchanged", Test("TestMessageWithNestedPublicWithAny"),
                     R"(public_string: "p")", R"(public_string: "p")"},
        // An Any that holds a message with an Any of its own is masked all the way down.
        SanitizeCase{
            "AnyInsideAny", Test("TestMessagePublicWithAny"),
            std::string(
                R"(any { [type.googleapis.com/quorix.example.audit.test.TestMessagePublicWithAny] { )") +
                Any("any", kSpecAny) + " } }",
            std::string(
                R"(any { [type.googleapis.com/quorix.example.audit.test.TestMessagePublicWithAny] { )") +
                Any("any", kSpecAnyHidden) + " } }"},
        // Messages that refer to each other in a cycle have nothing to mask.
        SanitizeCase{"CycleUnchanged", Test("TestMessageWithCyclicDependencyA"),
                     R"(public_a: "a" reference_b { reference_a { public_a: "b" } })",
                     R"(public_a: "a" reference_b { reference_a { public_a: "b" } })"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
