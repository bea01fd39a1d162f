#include "vosdk/services/schema/method_marks.h"

#include "vosdk/services/schema/schema_options.h"

namespace vosdk::services::schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::MethodDescriptor;

const FieldDescriptor* SingularField(const Descriptor& type, std::string_view name,
                                     FieldDescriptor::Type field_type) {
  const FieldDescriptor* f = type.FindFieldByName(std::string(name));
  if (!f || f->is_repeated() || f->type() != field_type) return nullptr;
  return f;
}

const FieldDescriptor* MetadataField(const Descriptor& type) {
  const FieldDescriptor* f = SingularField(type, "metadata", FieldDescriptor::TYPE_MESSAGE);
  return f && f->message_type()->full_name() == kResourceMetadataType ? f : nullptr;
}

bool IsParentFillName(const std::string& name) {
  return name == "List" || name == "GetByName" || name == "ListAggregated";
}

}  // namespace

MethodMarks DecideMarks(const MethodDescriptor& method) {
  MethodMarks out;
  const Descriptor& request = *method.input_type();
  if (SingularField(request, "id", FieldDescriptor::TYPE_STRING)) out.request_marks |= kIdField;
  if (MetadataField(request)) out.request_marks |= kMetadataField;
  const std::string& output = method.output_type()->full_name();
  if (output == kOperationType) out.marks |= kOperation;
  if (output == kAlphaOperationType) out.marks |= kAlphaOperation;

  if (method.name() == "Update" || HasMethodBehavior(method, "METHOD_UPDATER")) {
    out.marks |= kResetMask;
    return out;
  }
  if (IsParentFillName(method.name())) {
    if (const FieldDescriptor* parent =
            SingularField(request, "parent_id", FieldDescriptor::TYPE_STRING)) {
      out.marks |= kParentFill;
      out.kinds = VridKinds(*parent, /*parent=*/false);
      return out;
    }
  }
  if (const FieldDescriptor* metadata = MetadataField(request)) {
    out.marks |= kMetadataParentFill;
    out.kinds = VridKinds(*metadata, /*parent=*/true);
    const Descriptor* resource = out.kinds.empty() ? ResourceType(*method.service()) : nullptr;
    if (resource) out.kinds = VridKinds(*MetadataField(*resource), /*parent=*/true);
  }
  return out;
}

const Descriptor* ResourceType(const google::protobuf::ServiceDescriptor& service) {
  if (const MethodDescriptor* get = service.FindMethodByName("Get");
      get && MetadataField(*get->output_type())) {
    return get->output_type();
  }
  for (int i = 0; i < service.method_count(); ++i) {
    const Descriptor* out = service.method(i)->output_type();
    if (out->full_name() == kOperationType || out->full_name() == kAlphaOperationType) continue;
    if (MetadataField(*out)) return out;
  }
  return nullptr;
}

std::string MarksText(uint8_t marks) {
  static constexpr struct {
    Mark mark;
    const char* text;
  } kLetters[] = {{kParentFill, "P"},
                  {kMetadataParentFill, "M"},
                  {kResetMask, "R"},
                  {kOperation, "O"},
                  {kAlphaOperation, "A"}};
  std::string out;
  for (const auto& l : kLetters) {
    if ((marks & l.mark) == 0) continue;
    if (!out.empty()) out += ", ";
    out += l.text;
  }
  return out.empty() ? "\u2014" : out;
}

std::string RequestMarksText(uint8_t request_marks) {
  std::string out;
  if (request_marks & kIdField) out += "I";
  if (request_marks & kMetadataField) out += out.empty() ? "D" : ", D";
  return out.empty() ? "\u2014" : out;
}

const FieldDescriptor* ListItemsField(const Descriptor& response) {
  const FieldDescriptor* only = nullptr;
  int count = 0;
  for (int i = 0; i < response.field_count(); ++i) {
    const FieldDescriptor* f = response.field(i);
    if (!f->is_repeated() || f->is_map() || f->type() != FieldDescriptor::TYPE_MESSAGE) continue;
    if (f->name() == "items") return f;
    only = f;
    ++count;
  }
  return count == 1 ? only : nullptr;
}

ServiceShape DecideShape(const google::protobuf::ServiceDescriptor& service) {
  ServiceShape out;
  bool v1 = false;
  bool alpha = false;
  for (int i = 0; i < service.method_count(); ++i) {
    const MethodDescriptor& m = *service.method(i);
    const std::string& output = m.output_type()->full_name();
    v1 = v1 || output == kOperationType;
    alpha = alpha || output == kAlphaOperationType;
    if (m.name() != "List" || out.filter_list) continue;
    if (!SingularField(*m.input_type(), "page_token", FieldDescriptor::TYPE_STRING)) continue;
    if (!SingularField(*m.output_type(), "next_page_token", FieldDescriptor::TYPE_STRING)) continue;
    const FieldDescriptor* items = ListItemsField(*m.output_type());
    if (!items) continue;
    out.filter_list = &m;
    out.filter_items = items;
  }
  out.operations = v1 ? kOperation : alpha ? kAlphaOperation : 0;
  return out;
}

}  // namespace vosdk::services::schema
