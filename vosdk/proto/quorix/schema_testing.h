// Checks shared by the schema tests of the API packages: each package test states the
// schema's own figures and samples as tables, and these functions compare them with what
// the generated code registered at start-up.
//
//   TEST_P(FileTest, MatchesSchema) { ExpectFile(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Kms, FileTest, Values(FileCase{"quorix/kms/v1/key_state.proto",
//                                                            {}, {}, {"KeyState"}, {...}}));
#ifndef QUORIX_VOSDK_PROTO_QUORIX_SCHEMA_TESTING_H_
#define QUORIX_VOSDK_PROTO_QUORIX_SCHEMA_TESTING_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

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

/// Expects the registered file `c.path` to have exactly the shape of `c`.
void ExpectFile(const FileCase& c);

/// A file that declares nothing: registered under its path and package, proto3, with no
/// import, message, enum, service, extension or option.
void ExpectContentFree(std::string_view path, std::string_view package);

/// One service: its endpoint label (empty: none) and its methods in schema order, each as
/// "Name(Request) Response" with the types of the service's own package written short
/// ("Create(CreateTunnelRequest) quorix.common.v1.Operation").
struct ServiceCase {
  std::string service;
  std::string label;
  std::vector<std::string> methods;
  std::set<std::string> paginated = {};  ///< methods marked METHOD_PAGINATED
};
void PrintTo(const ServiceCase& c, std::ostream* out);

/// Expects the registered service to match `c`: no service option but its label, unary
/// methods, and no method option but METHOD_PAGINATED on the methods `c.paginated` names.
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

}  // namespace vosdk::proto::schema_testing

#endif  // QUORIX_VOSDK_PROTO_QUORIX_SCHEMA_TESTING_H_
