#include "tests/fakeplatform/resource_store.h"

#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/util/time_util.h>

#include <cstdio>

#include "google/rpc/status.pb.h"

namespace quorix::fakeplatform {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

std::string StringField(const Message& m, const char* name) {
  const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return {};
  return m.GetReflection()->GetString(m, f);
}

const Message* Metadata(const Message& m) {
  const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName("metadata");
  if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
  if (!m.GetReflection()->HasField(m, f)) return nullptr;
  return &m.GetReflection()->GetMessage(m, f);
}

}  // namespace

std::string ResourceID(const Message& resource) {
  if (const Message* md = Metadata(resource)) {
    if (std::string id = StringField(*md, "id"); !id.empty()) return id;
  }
  return StringField(resource, "id");
}

std::string ParentID(const Message& resource) {
  const Message* md = Metadata(resource);
  return md ? StringField(*md, "parent_id") : std::string();
}

std::string ResourceName(const Message& resource) {
  const Message* md = Metadata(resource);
  return md ? StringField(*md, "name") : std::string();
}

void ResourceStore::Put(const Message& resource) {
  std::vector<Entry>& list = resources_[resource.GetDescriptor()->full_name()];
  std::string id = ResourceID(resource);
  std::unique_ptr<Message> copy(resource.New());
  copy->CopyFrom(resource);
  for (Entry& e : list) {
    if (e.id == id) {
      e.message = std::move(copy);
      return;
    }
  }
  list.push_back(Entry{std::move(id), std::move(copy)});
}

const Message* ResourceStore::Find(std::string_view type, std::string_view id) const {
  auto it = resources_.find(type);
  if (it == resources_.end()) return nullptr;
  for (const Entry& e : it->second) {
    if (e.id == id) return e.message.get();
  }
  return nullptr;
}

Message* ResourceStore::FindMutable(std::string_view type, std::string_view id) {
  return const_cast<Message*>(Find(type, id));
}

bool ResourceStore::Remove(std::string_view type, std::string_view id) {
  auto it = resources_.find(type);
  if (it == resources_.end()) return false;
  for (auto e = it->second.begin(); e != it->second.end(); ++e) {
    if (e->id == id) {
      it->second.erase(e);
      return true;
    }
  }
  return false;
}

std::vector<const Message*> ResourceStore::All(std::string_view type) const {
  std::vector<const Message*> out;
  auto it = resources_.find(type);
  if (it == resources_.end()) return out;
  for (const Entry& e : it->second) out.push_back(e.message.get());
  return out;
}

std::string ResourceStore::NewID(const google::protobuf::Descriptor& type) {
  std::string prefix;
  for (char c : type.name()) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) prefix += c;
  }
  while (prefix.size() < 3) prefix += 'x';
  if (prefix.size() > 50) prefix.resize(50);
  char weak[32];
  std::snprintf(weak, sizeof(weak), "fake%06llu", static_cast<unsigned long long>(next_id_++));
  return prefix + "-e00" + weak;
}

void ResourceStore::AddOperation(std::unique_ptr<Message> operation, int polls,
                                 OperationOutcome outcome) {
  OperationState op{std::move(operation), polls, std::move(outcome)};
  if (op.polls_left <= 0) Finish(op);
  operations_.push_back(std::move(op));
}

void ResourceStore::Finish(OperationState& op) {
  Message* m = op.message.get();
  const auto* r = m->GetReflection();
  const auto* d = m->GetDescriptor();
  google::rpc::Status status;
  status.set_code(static_cast<int>(op.outcome.code));
  status.set_message(op.outcome.message);
  for (const auto& any : op.outcome.details) *status.add_details() = any;
  r->MutableMessage(m, d->FindFieldByName("status"))->ParseFromString(status.SerializeAsString());
  google::protobuf::Timestamp now = google::protobuf::util::TimeUtil::GetCurrentTime();
  r->MutableMessage(m, d->FindFieldByName("finished_at"))->ParseFromString(now.SerializeAsString());
}

const Message* ResourceStore::PollOperation(std::string_view id) {
  for (OperationState& op : operations_) {
    if (StringField(*op.message, "id") != id) continue;
    const FieldDescriptor* status = op.message->GetDescriptor()->FindFieldByName("status");
    if (!op.message->GetReflection()->HasField(*op.message, status) && --op.polls_left <= 0) {
      Finish(op);
    }
    return op.message.get();
  }
  return nullptr;
}

const Message* ResourceStore::FindOperation(std::string_view id) const {
  for (const OperationState& op : operations_) {
    if (StringField(*op.message, "id") == id) return op.message.get();
  }
  return nullptr;
}

std::vector<const Message*> ResourceStore::Operations(std::string_view resource_id) const {
  std::vector<const Message*> out;
  for (const OperationState& op : operations_) {
    if (resource_id.empty() || StringField(*op.message, "resource_id") == resource_id) {
      out.push_back(op.message.get());
    }
  }
  return out;
}

}  // namespace quorix::fakeplatform
