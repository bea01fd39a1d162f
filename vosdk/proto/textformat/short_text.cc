#include "vosdk/proto/textformat/short_text.h"

#include <google/protobuf/text_format.h>

#include "vosdk/proto/textformat/walk.h"

namespace vosdk::proto::textformat {
namespace {

namespace pb = google::protobuf;

// Messages nested deeper than this print as "{ ... }"; decoded messages never get
// near it, but a message built in code can be arbitrarily deep.
constexpr int kMaxDepth = 100;

class ShortTextWriter {
 public:
  ShortTextWriter() {
    // Used for single values only: scalars, texts and enum names.
    values_.SetUseUtf8StringEscaping(true);
    values_.SetSingleLineMode(true);
  }

  void WriteMessage(const pb::Message& message, int depth) {
    if (depth > kMaxDepth) {
      Token("...");
      return;
    }
    if (auto expanded = ExpandAny(message)) {
      const pb::Reflection* reflection = message.GetReflection();
      Token("[" + reflection->GetString(message, message.GetDescriptor()->FindFieldByNumber(1)) +
            "]");
      WriteBlock(*expanded, depth);
      return;
    }
    for (const pb::FieldDescriptor* field : SetFieldsInOrder(message)) {
      WriteField(message, *field, depth);
    }
  }

  std::string TakeText() { return std::move(out_); }

  void WriteField(const pb::Message& message, const pb::FieldDescriptor& field, int depth) {
    const std::string name = FieldName(field);
    if (field.is_map()) {
      for (const pb::Message* entry : MapEntriesByKey(message, field)) {
        Token(name);
        WriteBlock(*entry, depth);
      }
      return;
    }
    const pb::Reflection* reflection = message.GetReflection();
    const int count = field.is_repeated() ? reflection->FieldSize(message, &field) : 1;
    for (int i = 0; i < count; ++i) {
      if (field.cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
        Token(name);
        WriteBlock(field.is_repeated() ? reflection->GetRepeatedMessage(message, &field, i)
                                       : reflection->GetMessage(message, &field),
                   depth);
        continue;
      }
      std::string value;
      values_.PrintFieldValueToString(message, &field, field.is_repeated() ? i : -1, &value);
      Token(name + ": " + value);
    }
  }

  // " { fields }", or " { }" for a message with no field set.
  void WriteBlock(const pb::Message& message, int depth) {
    Token("{");
    WriteMessage(message, depth + 1);
    Token("}");
  }

  static std::string FieldName(const pb::FieldDescriptor& field) {
    if (!field.is_extension()) {
      // Group fields print under their type's name, as the text format has it.
      return field.type() == pb::FieldDescriptor::TYPE_GROUP ? field.message_type()->name()
                                                             : field.name();
    }
    return "[" + field.full_name() + "]";
  }

  void Token(const std::string& token) {
    if (!out_.empty()) out_ += ' ';
    out_ += token;
  }

  std::string out_;
  pb::TextFormat::Printer values_;
};

}  // namespace

std::string ShortText(const pb::Message& message) {
  ShortTextWriter writer;
  writer.WriteMessage(message, 0);
  return writer.TakeText();
}

std::string ShortFieldText(const pb::Message& message, const pb::FieldDescriptor& field) {
  if (!IsSet(message, field)) return "";
  ShortTextWriter writer;
  writer.WriteField(message, field, 0);
  return writer.TakeText();
}

}  // namespace vosdk::proto::textformat
