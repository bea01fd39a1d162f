#include "vosdk/services/client/autofill.h"

#include <string>
#include <vector>

#include "vosdk/check-vrid/check_vrid.h"

namespace vosdk::services::client {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

const FieldDescriptor* StringField(const Message& m, const char* name) {
  const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return nullptr;
  return f;
}

bool Qualifies(const std::string& id, const Method& method) {
  if (id.empty()) return false;
  std::vector<std::string> kinds(method.kinds.begin(), method.kinds.end());
  return checkvrid::IsVRIDAllowedForAutoFill(id, kinds);
}

void FillParentID(const iface::SDKWithParentID& sdk, const Method& method, Message* request) {
  const FieldDescriptor* field = StringField(*request, "parent_id");
  if (!field) return;
  const auto* r = request->GetReflection();
  if (!r->GetString(*request, field).empty()) return;
  for (const std::string& id : {sdk.ParentID(), sdk.TenantID()}) {
    if (Qualifies(id, method)) {
      r->SetString(request, field, id);
      return;
    }
  }
}

void FillMetadataParentID(const iface::SDKWithParentID& sdk, const Method& method,
                          Message* request) {
  const FieldDescriptor* field = request->GetDescriptor()->FindFieldByName("metadata");
  if (!field || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
    return;
  const auto* r = request->GetReflection();
  if (r->HasField(*request, field)) {
    const Message& metadata = r->GetMessage(*request, field);
    const FieldDescriptor* parent = StringField(metadata, "parent_id");
    if (!parent || !metadata.GetReflection()->GetString(metadata, parent).empty()) return;
  }
  // The tenant first, then the parent over it: the parent ID wins when both qualify.
  for (const std::string& id : {sdk.TenantID(), sdk.ParentID()}) {
    if (!Qualifies(id, method)) continue;
    Message* metadata = r->MutableMessage(request, field);
    if (const FieldDescriptor* parent = StringField(*metadata, "parent_id")) {
      metadata->GetReflection()->SetString(metadata, parent, id);
    }
  }
}

}  // namespace

void ApplyAutofill(const iface::SDKWithParentID& sdk, const Method& method, Message* request) {
  if (method.Has(schema::kParentFill)) FillParentID(sdk, method, request);
  if (method.Has(schema::kMetadataParentFill)) FillMetadataParentID(sdk, method, request);
}

}  // namespace vosdk::services::client
