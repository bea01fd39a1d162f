#include "vosdk/proto/testing/schema_testing.h"

#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "buf/validate/validate.pb.h"
#include "proto/descriptors.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAreArray;

template <typename D>
std::vector<std::string> Names(int count, const D& at) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(at(i)->name());
  return out;
}

// The name of `type` as a method table writes it: short in the service's own package.
std::string TypeName(const pb::Descriptor& type, const std::string& package) {
  if (type.file()->package() == package) return type.full_name().substr(package.size() + 1);
  return type.full_name();
}

bool Equal(const pb::Message& a, const pb::Message& b) {
  return pb::util::MessageDifferencer::Equals(a, b);
}

// The encoding with map entries in key order. The message differencer compares an Any
// by its unpacked contents; the bytes also tell its type URL and payload apart.
std::string Bytes(const pb::Message& message) {
  std::string out;
  pb::io::StringOutputStream stream(&out);
  pb::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  message.SerializeToCodedStream(&coded);
  coded.Trim();
  return out;
}

void CollectMessages(const pb::Descriptor& message, std::vector<const pb::Descriptor*>& out) {
  if (message.options().map_entry()) return;
  out.push_back(&message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectMessages(*message.nested_type(i), out);
  }
}

// The enums nested in `message` and below, as "Message.Nested.Enum" after `prefix`.
void CollectEnums(const pb::Descriptor& message, const std::string& prefix,
                  std::vector<std::string>& out) {
  for (int i = 0; i < message.enum_type_count(); ++i) {
    out.push_back(prefix + message.name() + "." + message.enum_type(i)->name());
  }
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectEnums(*message.nested_type(i), prefix + message.name() + ".", out);
  }
}

// One rule set as RulesText writes it, list item rules after "each:".
std::string RuleSetText(const buf::validate::FieldRules& rules) {
  std::vector<std::string> parts;
  for (const buf::validate::Rule& rule : rules.cel()) parts.push_back("rule " + rule.id());
  if (rules.required()) parts.push_back("required");
  if (rules.ignore() == buf::validate::IGNORE_IF_ZERO_VALUE) parts.push_back("only when set");
  if (rules.has_repeated()) {
    const buf::validate::RepeatedRules& repeated = rules.repeated();
    if (repeated.has_max_items()) {
      parts.push_back("at most " + std::to_string(repeated.max_items()) + " items");
    }
    if (repeated.has_items()) parts.push_back("each: " + RuleSetText(repeated.items()));
  } else if (const pb::FieldDescriptor* type = rules.GetReflection()->GetOneofFieldDescriptor(
                 rules, rules.GetDescriptor()->FindOneofByName("type"))) {
    parts.push_back(type->name() + " {" +
                    rules.GetReflection()->GetMessage(rules, type).ShortDebugString() + "}");
  }
  return Join(parts, "; ");
}

std::string CelText(const buf::validate::Rule& rule) {
  return Cel(rule.id(), rule.message(), rule.expression());
}

}  // namespace

const pb::DescriptorPool& Pool() {
  quorix::proto::EnsureSchemaDescriptors();
  return *pb::DescriptorPool::generated_pool();
}

std::unique_ptr<pb::Message> ParseText(std::string_view type, std::string_view text) {
  const pb::Descriptor* descriptor = Pool().FindMessageTypeByName(std::string(type));
  if (descriptor == nullptr) {
    ADD_FAILURE() << "no message type " << type;
    return nullptr;
  }
  std::unique_ptr<pb::Message> message(
      pb::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
  if (!pb::TextFormat::ParseFromString(std::string(text), message.get())) {
    ADD_FAILURE() << "bad text for " << type << ": " << text;
  }
  return message;
}

pb::FileOptions SchemaFileOptions(std::string_view path, std::string_view package) {
  const std::string_view dir = path.substr(0, path.rfind('/'));
  std::string_view base = path.substr(dir.size() + 1);
  base.remove_suffix(std::string_view(".proto").size());
  std::string outer;
  bool upper = true;
  for (char c : base) {
    if (c == '_') {
      upper = true;
      continue;
    }
    outer += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  // Below the root package every file's Java package is one prefix and the package
  // without its first component; the root package's file, which declares the platform's
  // options, has a Java package of its own.
  const size_t dot = package.find('.');
  std::string java = "cloud.quorix.api.options";
  if (dot != std::string_view::npos) {
    java = "cloud.quorix.platform.api.proto." + std::string(package.substr(dot + 1));
  }
  pb::FileOptions options;
  options.set_java_package(java);
  options.set_java_outer_classname(outer + "Proto");
  options.set_java_multiple_files(true);
  options.set_go_package("vosdk/proto/" + std::string(dir));
  return options;
}

void ExpectSchemaFileOptions(const pb::FileDescriptor& file, bool deprecated) {
  pb::FileOptions options = file.options();
  if (deprecated) {
    options.clear_deprecated();
    options.ClearExtension(quorix::file_deprecation_details);
  }
  EXPECT_TRUE(Equal(options, SchemaFileOptions(file.name(), file.package())))
      << file.name() << ": " << options.ShortDebugString();
}

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.path; }

void ExpectFile(const FileCase& c) {
  const pb::FileDescriptor* file = Pool().FindFileByName(c.path);
  ASSERT_NE(file, nullptr) << c.path;
  EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
  EXPECT_THAT(Names(file->dependency_count(), [&](int i) { return file->dependency(i); }),
              ElementsAreArray(c.imports));
  EXPECT_THAT(Names(file->message_type_count(), [&](int i) { return file->message_type(i); }),
              ElementsAreArray(c.messages));
  EXPECT_THAT(Names(file->enum_type_count(), [&](int i) { return file->enum_type(i); }),
              ElementsAreArray(c.enums));
  EXPECT_EQ(CensusOfFiles({c.path}), c.census);
  ExpectSchemaFileOptions(*file);
}

void ExpectContentFree(std::string_view path, std::string_view package) {
  const pb::FileDescriptor* file = Pool().FindFileByName(std::string(path));
  ASSERT_NE(file, nullptr) << path;
  pb::FileDescriptorProto proto;
  file->CopyTo(&proto);
  pb::FileDescriptorProto want;
  want.set_name(std::string(path));
  want.set_package(std::string(package));
  *want.mutable_options() = SchemaFileOptions(path, package);
  want.set_syntax("proto3");
  EXPECT_TRUE(Equal(proto, want)) << proto.ShortDebugString();
}

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.service; }

void ExpectService(const ServiceCase& c) {
  const pb::ServiceDescriptor* service = Pool().FindServiceByName(c.service);
  ASSERT_NE(service, nullptr) << c.service;
  pb::ServiceOptions options = service->options();
  EXPECT_EQ(options.GetExtension(quorix::api_service_name), c.label);
  options.ClearExtension(quorix::api_service_name);
  EXPECT_EQ(options.deprecated(), !c.deprecation.empty());
  EXPECT_EQ(options.GetExtension(quorix::service_deprecation_details).description(), c.deprecation);
  if (!c.deprecation.empty()) {
    options.clear_deprecated();
    options.ClearExtension(quorix::service_deprecation_details);
  }
  EXPECT_EQ(options.ByteSizeLong(), 0u) << options.ShortDebugString();
  const std::string& package = service->file()->package();
  std::vector<std::string> methods;
  for (int i = 0; i < service->method_count(); ++i) {
    const pb::MethodDescriptor* method = service->method(i);
    SCOPED_TRACE(method->full_name());
    EXPECT_FALSE(method->client_streaming() || method->server_streaming());
    methods.push_back(method->name() + "(" + TypeName(*method->input_type(), package) + ") " +
                      TypeName(*method->output_type(), package));
    pb::MethodOptions method_options = method->options();
    if (c.paginated.contains(method->name())) {
      ASSERT_EQ(method_options.ExtensionSize(quorix::method_behavior), 1);
      EXPECT_EQ(method_options.GetExtension(quorix::method_behavior, 0), quorix::METHOD_PAGINATED);
      method_options.ClearExtension(quorix::method_behavior);
    }
    EXPECT_EQ(method_options.ByteSizeLong(), 0u) << method_options.ShortDebugString();
  }
  EXPECT_THAT(methods, ElementsAreArray(c.methods));
}

std::set<std::string> SanitizedMessages(std::string_view package, int* count) {
  std::set<std::string> out;
  const std::vector<const pb::Descriptor*> messages = MessagesOfPackage(package);
  *count = static_cast<int>(messages.size());
  for (const pb::Descriptor* m : messages) {
    if (HasSanitizer(*m)) out.insert(m->full_name().substr(package.size() + 1));
  }
  return out;
}

void PrintTo(const SanitizeCase& c, std::ostream* out) { *out << c.name; }

void ExpectSanitizes(const SanitizeCase& c) {
  std::unique_ptr<pb::Message> message = ParseText(c.type, c.input);
  std::unique_ptr<pb::Message> want = ParseText(c.type, c.want);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(want, nullptr);
  const std::string original = message->SerializeAsString();

  // The copy a log shows is sanitised; the message it was made from is not touched.
  std::unique_ptr<pb::Message> copy = SanitizedCopy(*message);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Equal(*copy, *want))
      << "got:  " << copy->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  EXPECT_EQ(Bytes(*copy), Bytes(*want)) << "got:  " << copy->ShortDebugString();
  EXPECT_EQ(message->SerializeAsString(), original);

  // In place, the same result; a second pass changes nothing more.
  Sanitize(message.get());
  EXPECT_TRUE(Equal(*message, *want))
      << "got:  " << message->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  Sanitize(message.get());
  EXPECT_TRUE(Equal(*message, *want)) << "second pass: " << message->ShortDebugString();
}

std::string OptionsText(std::string_view name) {
  const std::string full(name);
  if (const pb::FieldDescriptor* f = Pool().FindFieldByName(full)) {
    return f->options().ShortDebugString();
  }
  if (const pb::Descriptor* m = Pool().FindMessageTypeByName(full)) {
    return m->options().ShortDebugString();
  }
  if (const pb::OneofDescriptor* o = Pool().FindOneofByName(full)) {
    return o->options().ShortDebugString();
  }
  return "not found";
}

std::vector<int> FieldNumbers(std::string_view name) {
  std::vector<int> out;
  if (const pb::Descriptor* m = Pool().FindMessageTypeByName(std::string(name))) {
    for (int i = 0; i < m->field_count(); ++i) out.push_back(m->field(i)->number());
  }
  return out;
}

std::vector<int> ReservedNumbers(std::string_view name) {
  std::vector<int> out;
  if (const pb::Descriptor* m = Pool().FindMessageTypeByName(std::string(name))) {
    for (int i = 0; i < m->reserved_range_count(); ++i) {
      for (int n = m->reserved_range(i)->start; n < m->reserved_range(i)->end; ++n) {
        out.push_back(n);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ReservedNames(std::string_view name) {
  std::vector<std::string> out;
  if (const pb::Descriptor* m = Pool().FindMessageTypeByName(std::string(name))) {
    for (int i = 0; i < m->reserved_name_count(); ++i) out.push_back(m->reserved_name(i));
  }
  return out;
}

std::vector<std::string> OneofMembers(std::string_view name) {
  std::vector<std::string> out;
  if (const pb::OneofDescriptor* o = Pool().FindOneofByName(std::string(name))) {
    for (int i = 0; i < o->field_count(); ++i) out.push_back(o->field(i)->name());
  }
  return out;
}

std::vector<std::string> SensitiveFields(std::string_view package) {
  std::vector<std::string> out;
  std::vector<const pb::Descriptor*> pending;
  for (const std::string& path : FilesOfPackage(package)) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    for (int i = file->message_type_count() - 1; i >= 0; --i) {
      pending.push_back(file->message_type(i));
    }
    // Depth first, each file's messages in declaration order.
    while (!pending.empty()) {
      const pb::Descriptor* m = pending.back();
      pending.pop_back();
      for (int i = 0; i < m->field_count(); ++i) {
        if (m->field(i)->options().GetExtension(quorix::sensitive)) {
          out.push_back(m->field(i)->full_name());
        }
      }
      for (int i = m->nested_type_count() - 1; i >= 0; --i) pending.push_back(m->nested_type(i));
    }
  }
  return out;
}

std::vector<const pb::Descriptor*> MessagesOfPackage(std::string_view package) {
  std::vector<const pb::Descriptor*> out;
  for (const std::string& path : FilesOfPackage(package)) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) {
      CollectMessages(*file->message_type(i), out);
    }
  }
  return out;
}

std::vector<const pb::FieldDescriptor*> FieldsOfPackage(std::string_view package) {
  std::vector<const pb::FieldDescriptor*> out;
  for (const pb::Descriptor* message : MessagesOfPackage(package)) {
    for (int i = 0; i < message->field_count(); ++i) out.push_back(message->field(i));
  }
  return out;
}

std::vector<const pb::OneofDescriptor*> OneofsOfPackage(std::string_view package) {
  std::vector<const pb::OneofDescriptor*> out;
  for (const pb::Descriptor* message : MessagesOfPackage(package)) {
    for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
      out.push_back(message->oneof_decl(i));
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

const pb::FieldDescriptor* Field(std::string_view full_name) {
  const pb::FieldDescriptor* field = Pool().FindFieldByName(std::string(full_name));
  EXPECT_NE(field, nullptr) << full_name;
  return field;
}

std::string RulesText(const pb::FieldDescriptor& field) {
  const pb::FieldOptions& o = field.options();
  std::vector<std::string> parts;
  if (std::string rules = RuleSetText(o.GetExtension(buf::validate::field)); !rules.empty()) {
    parts.push_back(rules);
  }
  for (int i = 0; i < o.ExtensionSize(quorix::field_behavior); ++i) {
    parts.push_back(quorix::FieldBehavior_Name(o.GetExtension(quorix::field_behavior, i)));
  }
  if (o.GetExtension(quorix::sensitive)) parts.push_back("sensitive");
  if (o.GetExtension(quorix::credentials)) parts.push_back("credentials");
  const quorix::VRIDFieldSettings& vrid = o.GetExtension(quorix::vrid);
  if (vrid.resource_size() > 0) {
    parts.push_back("vrid " + Join({vrid.resource().begin(), vrid.resource().end()}, ", "));
  }
  if (vrid.parent_resource_size() > 0) {
    parts.push_back("parent vrid " +
                    Join({vrid.parent_resource().begin(), vrid.parent_resource().end()}, ", "));
  }
  if (o.deprecated()) parts.push_back("deprecated");
  return Join(parts, "; ");
}

std::vector<std::string> CelRules(const pb::FieldDescriptor& field) {
  std::vector<std::string> out;
  const buf::validate::FieldRules& rules = field.options().GetExtension(buf::validate::field);
  for (const buf::validate::Rule& rule : rules.cel()) out.push_back(CelText(rule));
  for (const buf::validate::Rule& rule : rules.repeated().items().cel()) {
    out.push_back(CelText(rule));
  }
  return out;
}

std::vector<std::string> MessageCelRules(const pb::Descriptor& message) {
  std::vector<std::string> out;
  for (const buf::validate::Rule& rule :
       message.options().GetExtension(buf::validate::message).cel()) {
    out.push_back(CelText(rule));
  }
  return out;
}

std::string Cel(std::string_view id, std::string_view message, std::string_view expression) {
  return std::string(id) + " | " + std::string(message) + " | " + std::string(expression);
}

std::string OneofText(const pb::OneofDescriptor& oneof, bool member_types) {
  const pb::OneofOptions& o = oneof.options();
  std::string text = o.GetExtension(buf::validate::oneof).required() ? "required" : "optional";
  if (o.ExtensionSize(quorix::oneof_behavior) > 0) {
    text += " " + quorix::FieldBehavior_Name(o.GetExtension(quorix::oneof_behavior, 0));
  }
  text += ":";
  for (int i = 0; i < oneof.field_count(); ++i) {
    const pb::FieldDescriptor* f = oneof.field(i);
    text += " " + f->name();
    if (member_types) {
      text += " " + (f->message_type() ? f->message_type()->name() : std::string(f->type_name()));
    }
  }
  return text;
}

std::vector<std::string> ValuesOf(std::string_view full_name) {
  const pb::EnumDescriptor* e = Pool().FindEnumTypeByName(std::string(full_name));
  if (e == nullptr) return {"<no enum " + std::string(full_name) + ">"};
  std::vector<std::string> values;
  for (int i = 0; i < e->value_count(); ++i) {
    values.push_back(e->value(i)->name() + "=" + std::to_string(e->value(i)->number()));
  }
  return values;
}

void ExpectPlainMessages(std::string_view package) {
  for (const pb::Descriptor* message : MessagesOfPackage(package)) {
    EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0)
        << message->full_name();
    EXPECT_EQ(message->options().ByteSizeLong(), 0u) << message->full_name();
    for (int i = 0; i < message->field_count(); ++i) {
      const pb::FieldDescriptor* field = message->field(i);
      EXPECT_FALSE(field->is_map()) << field->full_name();
      EXPECT_FALSE(field->has_optional_keyword()) << field->full_name();
      EXPECT_FALSE(field->has_json_name()) << field->full_name();
    }
  }
}

std::vector<std::string> ToStrings(const NameList& names) {
  std::vector<std::string> out;
  for (const char* name : names.at) {
    if (name == nullptr) break;
    out.emplace_back(name);
  }
  return out;
}

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.name; }

void PrintTo(const ContentFreeCase& c, std::ostream* out) { *out << c.path; }

void PrintTo(const FileShape& c, std::ostream* out) { *out << c.path; }

void ExpectFileShape(const FileShape& c) {
  const pb::FileDescriptor* file = Pool().FindFileByName(c.path);
  ASSERT_NE(file, nullptr) << c.path;
  EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
  std::vector<std::string> enums =
      Names(file->enum_type_count(), [&](int i) { return file->enum_type(i); });
  for (int i = 0; i < file->message_type_count(); ++i) {
    CollectEnums(*file->message_type(i), "", enums);
  }
  EXPECT_THAT(Names(file->dependency_count(), [&](int i) { return file->dependency(i); }),
              ElementsAreArray(ToStrings(c.imports)));
  EXPECT_THAT(Names(file->message_type_count(), [&](int i) { return file->message_type(i); }),
              ElementsAreArray(ToStrings(c.messages)));
  EXPECT_THAT(enums, ElementsAreArray(ToStrings(c.enums)));
  EXPECT_THAT(Names(file->service_count(), [&](int i) { return file->service(i); }),
              ElementsAreArray(ToStrings(c.services)));
}

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.message; }

void ExpectDeclarationOrder(const OrderCase& c) {
  ASSERT_NE(Pool().FindMessageTypeByName(c.message), nullptr) << c.message;
  std::vector<int> want;
  for (int number : c.numbers) {
    if (number == 0) break;
    want.push_back(number);
  }
  EXPECT_THAT(FieldNumbers(c.message), ElementsAreArray(want));
}

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.field; }

void ExpectRules(const RulesCase& c) {
  const pb::FieldDescriptor* field = Field(c.field);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(RulesText(*field), c.rules);
}

}  // namespace vosdk::proto::schema_testing
