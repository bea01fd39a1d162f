#include "vosdk/proto/fieldmask/protobuf/reflect.h"

#include <vector>

namespace vosdk::fieldmask::protobuf::internal {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

bool IsSet(const Message& m, const FieldDescriptor* f) {
  const auto* r = m.GetReflection();
  if (f->is_repeated()) return r->FieldSize(m, f) > 0;
  return r->HasField(m, f);
}

bool EqualsDefault(const Message& m, const FieldDescriptor* f) {
  const auto* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return r->GetInt32(m, f) == f->default_value_int32();
    case FieldDescriptor::CPPTYPE_INT64:
      return r->GetInt64(m, f) == f->default_value_int64();
    case FieldDescriptor::CPPTYPE_UINT32:
      return r->GetUInt32(m, f) == f->default_value_uint32();
    case FieldDescriptor::CPPTYPE_UINT64:
      return r->GetUInt64(m, f) == f->default_value_uint64();
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return r->GetDouble(m, f) == f->default_value_double();
    case FieldDescriptor::CPPTYPE_FLOAT:
      return r->GetFloat(m, f) == f->default_value_float();
    case FieldDescriptor::CPPTYPE_BOOL:
      return r->GetBool(m, f) == f->default_value_bool();
    case FieldDescriptor::CPPTYPE_ENUM:
      return r->GetEnumValue(m, f) == f->default_value_enum()->number();
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      return r->GetStringReference(m, f, &scratch) == f->default_value_string();
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return false;
  }
  return false;
}

void CopyScalar(const Message& from, const FieldDescriptor* ff, Message* to,
                const FieldDescriptor* tf) {
  const auto* fr = from.GetReflection();
  const auto* tr = to->GetReflection();
  switch (tf->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      tr->SetInt32(to, tf, fr->GetInt32(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      tr->SetInt64(to, tf, fr->GetInt64(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      tr->SetUInt32(to, tf, fr->GetUInt32(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_UINT64:
      tr->SetUInt64(to, tf, fr->GetUInt64(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      tr->SetDouble(to, tf, fr->GetDouble(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_FLOAT:
      tr->SetFloat(to, tf, fr->GetFloat(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      tr->SetBool(to, tf, fr->GetBool(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_ENUM:
      tr->SetEnumValue(to, tf, fr->GetEnumValue(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_STRING:
      tr->SetString(to, tf, fr->GetString(from, ff));
      break;
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
}

void AppendScalar(const Message& from, const FieldDescriptor* ff, int i, Message* to,
                  const FieldDescriptor* tf) {
  const auto* fr = from.GetReflection();
  const auto* tr = to->GetReflection();
  switch (tf->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      tr->AddInt32(to, tf, fr->GetRepeatedInt32(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      tr->AddInt64(to, tf, fr->GetRepeatedInt64(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      tr->AddUInt32(to, tf, fr->GetRepeatedUInt32(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_UINT64:
      tr->AddUInt64(to, tf, fr->GetRepeatedUInt64(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      tr->AddDouble(to, tf, fr->GetRepeatedDouble(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_FLOAT:
      tr->AddFloat(to, tf, fr->GetRepeatedFloat(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      tr->AddBool(to, tf, fr->GetRepeatedBool(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_ENUM:
      tr->AddEnumValue(to, tf, fr->GetRepeatedEnumValue(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_STRING:
      tr->AddString(to, tf, fr->GetRepeatedString(from, ff, i));
      break;
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
}

void ZeroScalar(Message* m, const FieldDescriptor* f, int i) {
  const auto* r = m->GetReflection();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      r->SetRepeatedInt32(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      r->SetRepeatedInt64(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      r->SetRepeatedUInt32(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_UINT64:
      r->SetRepeatedUInt64(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      r->SetRepeatedDouble(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_FLOAT:
      r->SetRepeatedFloat(m, f, i, 0);
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      r->SetRepeatedBool(m, f, i, false);
      break;
    case FieldDescriptor::CPPTYPE_ENUM:
      r->SetRepeatedEnumValue(m, f, i, f->enum_type()->value(0)->number());
      break;
    case FieldDescriptor::CPPTYPE_STRING:
      r->SetRepeatedString(m, f, i, std::string());
      break;
    case FieldDescriptor::CPPTYPE_MESSAGE:
      r->MutableRepeatedMessage(m, f, i)->Clear();
      break;
  }
}

void CompactList(Message* m, const FieldDescriptor* f, const std::vector<bool>& keep) {
  const auto* r = m->GetReflection();
  const int n = static_cast<int>(keep.size());
  int w = 0;
  for (int i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    if (w != i) r->SwapElements(m, f, w, i);
    ++w;
  }
  for (int i = w; i < n; ++i) r->RemoveLast(m, f);
}

}  // namespace vosdk::fieldmask::protobuf::internal
