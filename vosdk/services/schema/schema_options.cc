#include "vosdk/services/schema/schema_options.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>

namespace vosdk::services::schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// An options message in which the extension `name` of `pool` can be read by reflection.
// Generated options messages of the same pool already hold their extensions; otherwise
// (the plugin's pool, where the extensions arrive as unknown fields) the options are
// decoded again as a dynamic message of the pool's own options type.
class OptionsView {
 public:
  OptionsView(const Message& options, const DescriptorPool& pool, std::string_view name)
      : ext_(pool.FindExtensionByName(std::string(name))) {
    if (!ext_) return;
    if (ext_->containing_type() == options.GetDescriptor()) {
      view_ = &options;
      return;
    }
    const Descriptor* type = pool.FindMessageTypeByName(options.GetDescriptor()->full_name());
    if (type != ext_->containing_type()) {
      ext_ = nullptr;
      return;
    }
    owned_.reset(factory_.GetPrototype(type)->New());
    if (!owned_->ParseFromString(options.SerializeAsString())) {
      ext_ = nullptr;
      return;
    }
    view_ = owned_.get();
  }

  const FieldDescriptor* ext() const { return view_ ? ext_ : nullptr; }
  const Message& message() const { return *view_; }
  const Reflection& reflection() const { return *view_->GetReflection(); }

 private:
  const FieldDescriptor* ext_;
  DynamicMessageFactory factory_;  // outlives owned_ (declared first)
  std::unique_ptr<Message> owned_;
  const Message* view_ = nullptr;
};

std::vector<std::string> RepeatedStrings(const Message& m, std::string_view field) {
  std::vector<std::string> out;
  const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(std::string(field));
  if (!f || !f->is_repeated() || f->type() != FieldDescriptor::TYPE_STRING) return out;
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < r->FieldSize(m, f); ++i) out.push_back(r->GetRepeatedString(m, f, i));
  return out;
}

}  // namespace

std::string ApiServiceName(const google::protobuf::ServiceDescriptor& service) {
  OptionsView v(service.options(), *service.file()->pool(), "quorix.api_service_name");
  if (!v.ext() || v.ext()->type() != FieldDescriptor::TYPE_STRING) return {};
  return v.reflection().GetString(v.message(), v.ext());
}

bool HasMethodBehavior(const google::protobuf::MethodDescriptor& method,
                       std::string_view behavior) {
  OptionsView v(method.options(), *method.file()->pool(), "quorix.method_behavior");
  const FieldDescriptor* ext = v.ext();
  if (!ext || !ext->is_repeated() || ext->type() != FieldDescriptor::TYPE_ENUM) return false;
  for (int i = 0; i < v.reflection().FieldSize(v.message(), ext); ++i) {
    if (v.reflection().GetRepeatedEnum(v.message(), ext, i)->name() == behavior) return true;
  }
  return false;
}

std::vector<std::string> VridKinds(const google::protobuf::FieldDescriptor& field, bool parent) {
  OptionsView v(field.options(), *field.file()->pool(), "quorix.vrid");
  const FieldDescriptor* ext = v.ext();
  if (!ext || ext->type() != FieldDescriptor::TYPE_MESSAGE || ext->is_repeated()) return {};
  if (!v.reflection().HasField(v.message(), ext)) return {};
  const Message& settings = v.reflection().GetMessage(v.message(), ext);
  return RepeatedStrings(settings, parent ? "parent_resource" : "resource");
}

}  // namespace vosdk::services::schema
