#include "cli/app/badrequest/format_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/runtime/errors/testing/failing_calls.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::badrequest {
namespace {

using quorix::testing::FailingCalls;

// A generated-style command: "quorix compute instance create" with flags that set
// request fields, one of them inherited from the group.
class FlagTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<Command>("quorix");
    Command& group = root_->AddCommand(std::make_unique<Command>("instance"));
    Flag(group.PersistentFlags(), "tenant", "metadata.tenant_id");
    create_ = &group.AddCommand(std::make_unique<Command>("create"));
    flags::FlagSet& fs = create_->Flags();
    // Defined out of name order: the visit goes by name all the same.
    Flag(fs, "parent-id", "metadata.parent_id");
    Flag(fs, "name", "metadata.name");
    Flag(fs, "labels-remove", "metadata.labels");
    Flag(fs, "labels", "metadata.labels");
    Flag(fs, "labels-add", "metadata.labels");
    Flag(fs, "size", "spec.size");
    Flag(fs, "network-interfaces", "spec.network_interfaces");
    Flag(fs, "spec", "spec");
    fs.StringVar(&unannotated_, "metadata", "", "No field path.");
  }

  void Flag(flags::FlagSet& fs, const char* name, const char* path) {
    values_.push_back(std::make_unique<std::string>());
    fs.StringVar(values_.back().get(), std::string_view(name), "", "A field.")
        .SetAnnotation(kFieldMask, {path});
  }

  std::unique_ptr<Command> root_;
  Command* create_ = nullptr;
  std::vector<std::unique_ptr<std::string>> values_;
  std::string unannotated_;
};

TEST_F(FlagTree, FieldPathsMapToTheLongestPrefixFlag) {
  struct Case {
    const char* field_path;
    const char* flag;
    const char* json_path;
  };
  const Case cases[] = {
      {"metadata.name", "--name", ""},
      {"metadata.parent_id", "--parent-id", ""},
      // Three flags on one path: the first by name.
      {"metadata.labels", "--labels", ""},
      {"metadata.labels.env", "--labels", ".env"},
      // Inherited from the group.
      {"metadata.tenant_id", "--tenant", ""},
      // The longest prefix wins over a shorter one ("spec").
      {"spec.network_interfaces.0.subnet_id", "--network-interfaces", ".0.subnet_id"},
      // A text prefix, not only a path prefix.
      {"spec.size_bytes", "--size", "_bytes"},
      {"spec.boot_disk", "--spec", ".boot_disk"},
  };
  for (const Case& c : cases) {
    Result<FlagAndJSONPath> got = FlagNameAndJSONPathByFieldPath(*create_, c.field_path);
    ASSERT_TRUE(got.has_value()) << c.field_path << ": " << got.error().Message();
    EXPECT_EQ(got->flag_name, c.flag) << c.field_path;
    EXPECT_EQ(got->json_path, c.json_path) << c.field_path;
  }
  EXPECT_THAT(FlagNameAndJSONPathByFieldPath(*create_, "status.state"),
              IsErrorWithMessage(R"(no flag found for the "status.state" field path)"));
  EXPECT_THAT(FlagNameAndJSONPathByFieldPath(*root_, "metadata.name"),
              IsErrorWithMessage(R"(no flag found for the "metadata.name" field path)"));
}

TEST(JSONStringByPathTest, BuildsTheDocumentFromThePath) {
  struct Case {
    const char* path;
    const char* value;
    const char* json;
  };
  const Case cases[] = {
      {"", "abc", R"("abc")"},
      {"...", "abc", R"("abc")"},
      {".0.subnet_id", "abc", R"([{"subnet_id":"abc"}])"},
      {".env.", "prod", R"({"env":"prod"})"},
      {"a.2.b", "x", R"({"a":[null,null,{"b":"x"}]})"},
      {"+1", "x", R"([null,"x"])"},
      {"-0", "x", R"(["x"])"},
      {"_bytes", "5", R"({"_bytes":"5"})"},
      {"a..b", "x", R"({"a":{"":{"b":"x"}}})"},
      // Web-safe escapes, controls, separators, and bytes that are not UTF-8.
      {"k<&>", "<a&b>", R"({"k\u003c\u0026\u003e":"\u003ca\u0026b\u003e"})"},
      {"", "q\"\\\n\t\x01", R"("q\"\\\n\t\u0001")"},
      {"", "\xe2\x80\xa8 \xc3\xa9 \xff", R"("\u2028 é \ufffd")"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = JSONStringByPath(c.path, c.value);
    ASSERT_TRUE(got.has_value()) << c.path << ": " << got.error().Message();
    EXPECT_EQ(*got, c.json) << c.path;
  }
  EXPECT_THAT(JSONStringByPath(".-2.a", "x"), IsErrorWithMessage("negative array index: -2"));
  EXPECT_THAT(JSONStringByPath("-007", "x"), IsErrorWithMessage("negative array index: -7"));
  EXPECT_THAT(JSONStringByPath("+01001", "x"),
              IsErrorWithMessage("array index 1001 is above the limit of 1000"));
  // An index from the server cannot make a document of any size.
  EXPECT_TRUE(JSONStringByPath("1000", "x").has_value());
  EXPECT_THAT(JSONStringByPath("1001", "x"),
              IsErrorWithMessage("array index 1001 is above the limit of 1000"));
  EXPECT_THAT(JSONStringByPath("a.99999999999999999999999", "x"),
              IsErrorWithMessage("array index 99999999999999999999999 is above the limit of 1000"));
}

constexpr const char* kTwoViolations = R"pb(
  service: "compute"
  code: "E42"
  bad_request {
    violations {
      field: "metadata.name"
      related_fields: "metadata.parent_id"
      message: "is required"
    }
    violations { field: "spec.network_interfaces.0.subnet_id" message: "no such subnet" }
  })pb";
constexpr const char* kOddViolations = R"pb(
  service: "compute"
  code: "E43"
  bad_request {
    violations {
      field: "metadata.name"
      related_fields: "spec.size"
      related_fields: "metadata.name"
      related_fields: "spec.size"
      related_fields: ""
    }
    violations { field: "status.state" message: "read only" }
    violations { message: "whole request" }
    violations {}
  })pb";
constexpr const char* kNotFound = R"pb(service: "compute"
                                       code: "NF"
                                       resource_not_found { resource_id: "disk-1" })pb";

TEST_F(FlagTree, RendersBadRequestsOfARealCallInFlagTerms) {
  FailingCalls calls;
  const Error err = Error::Wrap("create instance",
                                calls.Fail(grpc::StatusCode::INVALID_ARGUMENT, "invalid request",
                                           {kTwoViolations, kNotFound, kOddViolations}, "req-9"));
  std::optional<std::string> text = FormatError(create_, err);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "rpc error: code = InvalidArgument desc = invalid request\n"
            "request = req-9\n"
            "caused by service errors:\n"
            "  Bad Request E42: service compute, violations:\n"
            "    --parent-id, --name: is required\n"
            "    --network-interfaces: no such subnet\n"
            "  Resource not found NF: service compute, resource ID: disk-1\n"
            "  Bad Request E43: service compute, violations:\n"
            "    --size, --name\n"
            "    status.state: read only\n"
            "    whole request\n"
            "    ");

  // Without a command the paths stay.
  text = FormatError(nullptr, err);
  ASSERT_TRUE(text.has_value());
  EXPECT_THAT(*text,
              ::testing::HasSubstr("    metadata.parent_id, metadata.name: is required\n"
                                   "    spec.network_interfaces.0.subnet_id: no such subnet\n"));
}

TEST_F(FlagTree, OnlyBadRequestsAreRendered) {
  FailingCalls calls;
  EXPECT_FALSE(FormatError(create_, Error("plain")).has_value());
  EXPECT_FALSE(
      FormatError(create_, vosdk::conn::StatusError(grpc::StatusCode::INVALID_ARGUMENT, "x")));
  EXPECT_FALSE(FormatError(create_, calls.Fail(grpc::StatusCode::NOT_FOUND, "gone", {kNotFound})));
  EXPECT_FALSE(FormatError(create_, calls.Fail(grpc::StatusCode::INTERNAL, "no details")));

  // A lone violation without fields or message leaves nothing after "violations:".
  const Error empty = calls.Fail(grpc::StatusCode::INVALID_ARGUMENT, "bad",
                                 {R"pb(service: "s"
                                       code: "C"
                                       bad_request { violations {} })pb"});
  EXPECT_EQ(FormatError(create_, empty),
            "rpc error: code = InvalidArgument desc = bad\n"
            "caused by service error:\n"
            "  Bad Request C: service s, violations:\n"
            "  ");
}

}  // namespace
}  // namespace quorix::cli::badrequest
