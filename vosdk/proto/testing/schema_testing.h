// Checks shared by the schema tests of the API packages: each package test states the
// schema's own figures and samples as tables, and these functions compare them with what
// the generated code registered at start-up.
//
//   TEST_P(FileTest, MatchesSchema) { ExpectFile(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Kms, FileTest, Values(FileCase{"quorix/kms/v1/key_state.proto",
//                                                            {}, {}, {"KeyState"}, {...}}));
//
// The Schema*Test suites at the end are defined once, in schema_suites_test.cc; a package
// test only instantiates them under its own prefix:
//
//   constexpr RulesCase kRules[] = {{"quorix.dns.v1.RecordSpec.type", "required; IMMUTABLE"}};
//   INSTANTIATE_TEST_SUITE_P(Dns, SchemaFieldRulesTest, ::testing::ValuesIn(kRules));
#ifndef QUORIX_VOSDK_PROTO_TESTING_SCHEMA_TESTING_H_
#define QUORIX_VOSDK_PROTO_TESTING_SCHEMA_TESTING_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vosdk/proto/census/census.h"

namespace vosdk::proto::schema_testing {

/// The process-wide pool of the generated code.
const google::protobuf::DescriptorPool& Pool();

/// A new message of the registered type `type` (a full name) read from its text form; a
/// test failure and null when the type is unknown, a failure when the text does not parse.
std::unique_ptr<google::protobuf::Message> ParseText(std::string_view type, std::string_view text);

/// One schema file: its imports in order, its top-level messages and enums in declaration
/// order, and its counts (nested types included).
struct FileCase {
  std::string path;
  std::vector<std::string> imports;
  std::vector<std::string> messages;
  std::vector<std::string> enums;
  Census census;
};
void PrintTo(const FileCase& c, std::ostream* out);

/// The file options of a file of the schema at `path` (below "quorix/") in `package`:
/// the Java package, the outer class name (the base name in upper camel case and
/// "Proto"), multiple files on and the SDK package path (`vosdk/proto/` and the
/// directory).
google::protobuf::FileOptions SchemaFileOptions(std::string_view path, std::string_view package);

/// Expects the registered file `file` to carry exactly SchemaFileOptions, besides its
/// deprecation when `deprecated` (which the package test checks).
void ExpectSchemaFileOptions(const google::protobuf::FileDescriptor& file, bool deprecated = false);

/// Expects the registered file `c.path` to have exactly the shape of `c`, and no file
/// option but SchemaFileOptions.
void ExpectFile(const FileCase& c);

/// A file that declares nothing: registered under its path and package, proto3, with no
/// import, message, enum, service or extension, and no option but SchemaFileOptions.
void ExpectContentFree(std::string_view path, std::string_view package);

/// One service: its endpoint label (empty: none) and its methods in schema order, each as
/// "Name(Request) Response" with the types of the service's own package written short
/// ("Create(CreateTunnelRequest) quorix.common.v1.Operation").
struct ServiceCase {
  std::string service;
  std::string label;
  std::vector<std::string> methods;
  std::set<std::string> paginated = {};  ///< methods marked METHOD_PAGINATED
  std::string deprecation = "";          ///< the description of its deprecation; empty: none
};
void PrintTo(const ServiceCase& c, std::ostream* out);

/// Expects the registered service to match `c`: no service option but its label and, when
/// `c.deprecation` is set, its deprecation (the other deprecation details are the package
/// test's to check); unary methods, and no method option but METHOD_PAGINATED on the
/// methods `c.paginated` names.
void ExpectService(const ServiceCase& c);

/// The short names (relative to `package`) of the messages of `package` whose type has a
/// log sanitizer; `count` receives the number of messages of the package, map entries left
/// out.
std::set<std::string> SanitizedMessages(std::string_view package, int* count);

/// One message before and after sanitizing, both in text form.
struct SanitizeCase {
  std::string name;
  std::string type;
  std::string input;
  std::string want;
};
void PrintTo(const SanitizeCase& c, std::ostream* out);

/// Expects the log copy of the input to equal the wanted form while the input stays as it
/// was, and Sanitize in place to give the same form, a second time too.
void ExpectSanitizes(const SanitizeCase& c);

/// The options of the field, message or oneof named `name` (a full name; a oneof as
/// "pkg.Message.oneof_name") in one-line text form, extensions in number order
/// ("[buf.validate.field] { required: true } [quorix.sensitive]: true"); "not found" when
/// the pool knows no such element.
std::string OptionsText(std::string_view name);

/// The field numbers of the message `name` in declaration order; empty when unknown.
std::vector<int> FieldNumbers(std::string_view name);

/// Every number that the message `name` reserves, ascending, and its reserved names.
std::vector<int> ReservedNumbers(std::string_view name);
std::vector<std::string> ReservedNames(std::string_view name);

/// The member fields of the oneof `name` ("pkg.Message.oneof_name"), in declaration order;
/// a synthetic oneof of an `optional` field counts as such a oneof too.
std::vector<std::string> OneofMembers(std::string_view name);

/// The full names of the fields of the package's messages that carry the option
/// `sensitive`, in file and declaration order.
std::vector<std::string> SensitiveFields(std::string_view package);

/// Every message of `package`, nested ones included, map entries left out, in file and
/// depth-first declaration order.
std::vector<const google::protobuf::Descriptor*> MessagesOfPackage(std::string_view package);

/// The fields of every message of MessagesOfPackage(package), in the same order.
std::vector<const google::protobuf::FieldDescriptor*> FieldsOfPackage(std::string_view package);

/// The oneofs of every message of MessagesOfPackage(package), the synthetic ones of
/// `optional` fields left out.
std::vector<const google::protobuf::OneofDescriptor*> OneofsOfPackage(std::string_view package);

/// The parts with `separator` between them.
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

/// The registered field `full_name`; a test failure and null when there is none.
const google::protobuf::FieldDescriptor* Field(std::string_view full_name);

/// Everything the schema says about a field, in one line and a fixed order: validation
/// rules (CEL rule ids, required, "only when set", the rules of the value's type, list
/// item rules after "each:"), behaviours, sensitive, credentials, resource kinds,
/// deprecation ("required; IMMUTABLE; vrid vpcnetwork"). Empty for a field without options.
std::string RulesText(const google::protobuf::FieldDescriptor& field);

/// The CEL rules of a field as "id | message | expression", its list items' rules after
/// its own; and those of a message.
std::vector<std::string> CelRules(const google::protobuf::FieldDescriptor& field);
std::vector<std::string> MessageCelRules(const google::protobuf::Descriptor& message);

/// One CEL rule as CelRules writes it.
std::string Cel(std::string_view id, std::string_view message, std::string_view expression);

/// A oneof in one line: "required" when exactly one member must be set, else "optional",
/// its behaviour, then its members, each with its type's name when `member_types`
/// ("required IMMUTABLE: ingress RuleIngress egress RuleEgress").
std::string OneofText(const google::protobuf::OneofDescriptor& oneof, bool member_types);

/// The values of the registered enum `full_name` in declaration order, as "NAME=number";
/// one "<no enum …>" entry when there is no such enum.
std::vector<std::string> ValuesOf(std::string_view full_name);

/// Expects no message of `package` to reserve a number or name or to carry an option, and
/// no field to be a map, to be `optional` or to have a JSON name of its own.
void ExpectPlainMessages(std::string_view package);

/// Up to 32 names as plain data, the unused entries null: a table of cases made of these
/// compiles to static data instead of code that builds strings at start-up.
struct NameList {
  const char* at[32] = {};
};
std::vector<std::string> ToStrings(const NameList& names);

/// A package ("quorix.dns.v1") or a file ("quorix/dns/v1/zone.proto") and its counts.
struct CensusCase {
  const char* name;
  Census expected;
};
void PrintTo(const CensusCase& c, std::ostream* out);

/// The counts of a file that declares nothing.
inline constexpr Census kContentFree{.files = 1, .content_free_files = 1};

/// A file that declares nothing, and its package.
struct ContentFreeCase {
  const char* path;
  const char* package;
};
void PrintTo(const ContentFreeCase& c, std::ostream* out);

/// One schema file: its imports in order, its top-level messages in declaration order
/// (which fixes each one's index in the file), its enums (top-level ones first, then the
/// nested ones as "Message.Enum") and its services.
struct FileShape {
  const char* path;
  NameList imports;
  NameList messages;
  NameList enums;
  NameList services;
};
void PrintTo(const FileShape& c, std::ostream* out);

/// Expects the registered file `c.path` to be proto3 and to have exactly the shape of `c`.
void ExpectFileShape(const FileShape& c);

/// A message and its field numbers in declaration order, which text and JSON output
/// follow; the unused entries 0, which no field has.
struct OrderCase {
  const char* message;
  int numbers[32];
};
void PrintTo(const OrderCase& c, std::ostream* out);

/// Expects the registered message `c.message` to declare exactly the numbers of `c`.
void ExpectDeclarationOrder(const OrderCase& c);

/// A field's full name and its RulesText.
struct RulesCase {
  const char* field;
  const char* rules;
};
void PrintTo(const RulesCase& c, std::ostream* out);

/// Expects the registered field `c.field` to carry exactly `c.rules`.
void ExpectRules(const RulesCase& c);

// The shared suites. A suite name is taken once in a test program, so their TEST_P bodies
// live in schema_suites_test.cc only, which links into the layer's test program beside the
// package tests that instantiate them.

/// CensusOfPackage(name) and CensusOfFiles({name}) against the expected counts.
class SchemaPackageCensusTest : public ::testing::TestWithParam<CensusCase> {};
class SchemaFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

/// ExpectContentFree, ExpectFileShape, ExpectService, ExpectDeclarationOrder and
/// ExpectRules, a case each.
class SchemaContentFreeFileTest : public ::testing::TestWithParam<ContentFreeCase> {};
class SchemaFileShapeTest : public ::testing::TestWithParam<FileShape> {};
class SchemaServiceTest : public ::testing::TestWithParam<ServiceCase> {};
class SchemaDeclarationOrderTest : public ::testing::TestWithParam<OrderCase> {};
class SchemaFieldRulesTest : public ::testing::TestWithParam<RulesCase> {};

}  // namespace vosdk::proto::schema_testing

#endif  // QUORIX_VOSDK_PROTO_TESTING_SCHEMA_TESTING_H_
