// Every message of the schema, filled with sample values, written as JSON and YAML and
// read back: by the protocol-buffer JSON reader and by the YAML reader of this package.
#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/input/proto_yaml.h"
#include "cli/output/output.h"
#include "quorix/common/v1/metadata.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/registry/registry.h"

namespace quorix::cli::io {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// Fills messages with values that exercise the mapping: signs, 64-bit extremes, texts that
// need escapes and quotes, enum values named and unnamed, every well-known type. `variant`
// picks which oneof member is set and which enum value is used.
class SampleFiller {
 public:
  explicit SampleFiller(int variant) : variant_(variant) {}

  void Fill(pb::Message* m, int depth) {
    const pb::Descriptor* type = m->GetDescriptor();
    const pb::Reflection* r = m->GetReflection();
    switch (type->well_known_type()) {
      case pb::Descriptor::WELLKNOWNTYPE_TIMESTAMP:
        r->SetInt64(m, type->field(0), 1700000000 + variant_);
        r->SetInt32(m, type->field(1), 123000000);
        return;
      case pb::Descriptor::WELLKNOWNTYPE_DURATION:
        r->SetInt64(m, type->field(0), -90);
        r->SetInt32(m, type->field(1), -500000000);
        return;
      case pb::Descriptor::WELLKNOWNTYPE_ANY: {
        quorix::common::v1::ResourceMetadata held;
        held.set_id("packed-" + std::to_string(variant_));
        (*held.mutable_labels())["k"] = "v";
        static_cast<pb::Any*>(m)->PackFrom(held);
        return;
      }
      case pb::Descriptor::WELLKNOWNTYPE_FIELDMASK:
        r->AddString(m, type->field(0), "spec.size_bytes");
        r->AddString(m, type->field(0), "metadata");
        return;
      default:
        break;
    }
    std::vector<const pb::OneofDescriptor*> done;
    for (int i = 0; i < type->field_count(); ++i) {
      const FD* f = type->field(i);
      if (const pb::OneofDescriptor* oneof = f->real_containing_oneof()) {
        if (oneof->field(variant_ % oneof->field_count()) != f) continue;
      }
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE && depth >= kMaxDepth) continue;
      if (f->is_map()) {
        for (int k = 0; k < 2; ++k) {
          pb::Message* entry = r->AddMessage(m, f);
          SetScalarOrMessage(entry, f->message_type()->map_key(), false, depth, k);
          SetScalarOrMessage(entry, f->message_type()->map_value(), false, depth, k);
        }
      } else if (f->is_repeated()) {
        for (int k = 0; k < 2; ++k) SetScalarOrMessage(m, f, true, depth, k);
      } else {
        SetScalarOrMessage(m, f, false, depth, 0);
      }
    }
  }

 private:
  static constexpr int kMaxDepth = 4;

  void SetScalarOrMessage(pb::Message* m, const FD* f, bool add, int depth, int k) {
    const pb::Reflection* r = m->GetReflection();
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        add ? r->AddInt32(m, f, -7 - k) : r->SetInt32(m, f, -7 - k);
        break;
      case FD::CPPTYPE_INT64:
        add ? r->AddInt64(m, f, -(int64_t{1} << 60) - k)
            : r->SetInt64(m, f, -(int64_t{1} << 60) - k);
        break;
      case FD::CPPTYPE_UINT32:
        add ? r->AddUInt32(m, f, 4000000000u + k) : r->SetUInt32(m, f, 4000000000u + k);
        break;
      case FD::CPPTYPE_UINT64:
        add ? r->AddUInt64(m, f, 18446744073709551615u - k)
            : r->SetUInt64(m, f, 18446744073709551615u - k);
        break;
      case FD::CPPTYPE_FLOAT:
        add ? r->AddFloat(m, f, 0.1f + k) : r->SetFloat(m, f, 0.1f + k);
        break;
      case FD::CPPTYPE_DOUBLE:
        add ? r->AddDouble(m, f, -2.25e-7 * (k + 1)) : r->SetDouble(m, f, -2.25e-7 * (k + 1));
        break;
      case FD::CPPTYPE_BOOL:
        add ? r->AddBool(m, f, k == 0) : r->SetBool(m, f, k == 0);
        break;
      case FD::CPPTYPE_ENUM: {
        const pb::EnumDescriptor* e = f->enum_type();
        const bool open = e->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO3;
        const int number = open && (variant_ + k) % 3 == 2
                               ? 12345
                               : e->value((variant_ + k) % e->value_count())->number();
        add ? r->AddEnumValue(m, f, number) : r->SetEnumValue(m, f, number);
        break;
      }
      case FD::CPPTYPE_STRING: {
        std::string text;
        if (f->type() == FD::TYPE_BYTES) {
          text = std::string("\x00\xff<", 3) + std::to_string(k);
        } else if (f->containing_type()->options().map_entry() && f->number() == 1) {
          text = k == 0 ? "key" : "123";  // map keys: one that YAML would read as a number
        } else {
          text = k == 0 ? "a <b> & 'c' \"d\" é€ 😀" : (variant_ == 1 ? "line\nnext\n" : "- yes");
        }
        add ? r->AddString(m, f, text) : r->SetString(m, f, text);
        break;
      }
      case FD::CPPTYPE_MESSAGE:
        Fill(add ? r->AddMessage(m, f) : r->MutableMessage(m, f), depth + 1);
        break;
    }
  }

  int variant_;
};

std::vector<const pb::Descriptor*> AllMessageTypes() {
  std::vector<const pb::Descriptor*> types;
  std::vector<const pb::Descriptor*> stack;
  for (const std::string& path : vosdk::proto::RegisteredFiles()) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(path);
    if (file == nullptr) continue;
    for (int i = 0; i < file->message_type_count(); ++i) stack.push_back(file->message_type(i));
  }
  while (!stack.empty()) {
    const pb::Descriptor* type = stack.back();
    stack.pop_back();
    if (!type->options().map_entry()) types.push_back(type);
    for (int i = 0; i < type->nested_type_count(); ++i) stack.push_back(type->nested_type(i));
  }
  return types;
}

bool Same(const pb::Message& a, const pb::Message& b, std::string* diff) {
  pb::util::MessageDifferencer differ;
  differ.ReportDifferencesToString(diff);
  return differ.Compare(a, b);
}

TEST(SchemaRoundTripTest, EveryMessageReadsBackFromJsonAndYaml) {
  const std::vector<const pb::Descriptor*> types = AllMessageTypes();
  ASSERT_GT(types.size(), 1000u);
  int failures = 0;
  for (const pb::Descriptor* type : types) {
    for (int variant = 0; variant < 3 && failures < 20; ++variant) {
      std::unique_ptr<pb::Message> original = vosdk::proto::NewMessage(*type);
      SampleFiller(variant).Fill(original.get(), 0);

      auto json = MarshalJSON(*original, false);
      ASSERT_TRUE(json.has_value()) << type->full_name() << ": " << json.error().Message();
      std::unique_ptr<pb::Message> from_json = vosdk::proto::NewMessage(*type);
      const auto status = pb::util::JsonStringToMessage(*json, from_json.get());
      std::string diff;
      if (!status.ok() || !Same(*original, *from_json, &diff)) {
        ++failures;
        ADD_FAILURE() << type->full_name() << " (JSON, variant " << variant
                      << "): " << status.ToString() << "\n"
                      << diff << *json;
      }

      auto yaml = MarshalYAML(*original, false);
      ASSERT_TRUE(yaml.has_value()) << type->full_name();
      std::unique_ptr<pb::Message> from_yaml = vosdk::proto::NewMessage(*type);
      const Status read = UnmarshalYAML(*yaml, from_yaml.get());
      diff.clear();
      if (!read || !Same(*original, *from_yaml, &diff)) {
        ++failures;
        ADD_FAILURE() << type->full_name() << " (YAML, variant " << variant
                      << "): " << (read ? "" : read.error().Message()) << "\n"
                      << diff << *yaml;
      }
    }
  }
}

// The forms the edit commands show. A null google.protobuf.Value reads back as a Value
// holding null, as the JSON mapping has it, so those fields are cleared before comparing;
// proto2 types (the descriptor types) are left out: their unset fields read back as set.
void ClearValueFields(pb::Message* m) {
  for (int i = 0; i < m->GetDescriptor()->field_count(); ++i) {
    const FD* f = m->GetDescriptor()->field(i);
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !f->is_repeated() &&
        f->message_type()->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_VALUE) {
      m->GetReflection()->ClearField(m, f);
    }
  }
}

TEST(SchemaRoundTripTest, UnpopulatedFormsReadBackEmpty) {
  int failures = 0;
  for (const pb::Descriptor* type : AllMessageTypes()) {
    if (failures >= 20) break;
    if (type->file()->syntax() != pb::FileDescriptor::SYNTAX_PROTO3) continue;
    std::unique_ptr<pb::Message> empty = vosdk::proto::NewMessage(*type);
    if (type->well_known_type() != pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED) continue;
    auto json = MarshalJSON(*empty, true);
    ASSERT_TRUE(json.has_value()) << type->full_name();
    std::unique_ptr<pb::Message> from_json = vosdk::proto::NewMessage(*type);
    const auto status = pb::util::JsonStringToMessage(*json, from_json.get());
    std::unique_ptr<pb::Message> from_yaml = vosdk::proto::NewMessage(*type);
    const Status read = UnmarshalYAML(MarshalYAML(*empty, true).value(), from_yaml.get());
    ClearValueFields(from_json.get());
    ClearValueFields(from_yaml.get());
    if (!status.ok() || !read || from_json->ByteSizeLong() != 0 || from_yaml->ByteSizeLong() != 0) {
      ++failures;
      ADD_FAILURE() << type->full_name() << ": " << status.ToString() << " "
                    << (read ? "" : read.error().Message()) << "\n"
                    << from_yaml->DebugString() << *json;
    }
  }
}

}  // namespace
}  // namespace quorix::cli::io
