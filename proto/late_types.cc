#include "proto/late_types.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/generated_message_reflection.h>
#include <google/protobuf/util/type_resolver_util.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "proto/schema_names.h"

namespace quorix::proto::internal {

namespace {

namespace pb = google::protobuf;
using ::google::protobuf::internal::DescriptorTable;

// The encoded files of the schema and of everything they import (libprotobuf's own files
// among them), answered from the descriptor tables: constant data, so lookups from any
// thread are safe. The pool that reads it serialises its own builds.
class SchemaFiles : public pb::DescriptorDatabase {
 public:
  SchemaFiles() {
    std::vector<const DescriptorTable*> stack(kSchemaTables, kSchemaTables + kSchemaTableCount);
    while (!stack.empty()) {
      const DescriptorTable* table = stack.back();
      stack.pop_back();
      if (table == nullptr || !by_name_.emplace(table->filename, table).second) continue;
      for (int i = 0; i < table->num_deps; ++i) stack.push_back(table->deps[i]);
    }
  }

  bool FindFileByName(const std::string& filename, pb::FileDescriptorProto* output) override {
    auto it = by_name_.find(filename);
    return it != by_name_.end() && Decode(*it->second, output);
  }

  bool FindFileContainingSymbol(const std::string& symbol,
                                pb::FileDescriptorProto* output) override {
    if (const DescriptorTable* table = SchemaTableOf(symbol)) return Decode(*table, output);
    // libprotobuf's own files, which the name table does not list: a dozen at most, read
    // only for a name that is no schema file's.
    for (const auto& [name, table] : by_name_) {
      if (!name.starts_with("google/protobuf/")) continue;
      if (Decode(*table, output) && Declares(*output, symbol)) return true;
    }
    return false;
  }

  bool FindFileContainingExtension(const std::string&, int, pb::FileDescriptorProto*) override {
    return false;
  }

 private:
  static bool Decode(const DescriptorTable& table, pb::FileDescriptorProto* output) {
    return output->ParseFromArray(table.descriptor, table.size);
  }

  // Whether `file` declares `symbol` or the top-level element it is part of.
  static bool Declares(const pb::FileDescriptorProto& file, std::string_view symbol) {
    const std::string prefix = file.package().empty() ? "" : file.package() + ".";
    if (!symbol.starts_with(prefix)) return false;
    std::string_view rest = symbol.substr(prefix.size());
    rest = rest.substr(0, rest.find('.'));
    for (const auto& m : file.message_type())
      if (m.name() == rest) return true;
    for (const auto& e : file.enum_type())
      if (e.name() == rest) return true;
    for (const auto& s : file.service())
      if (s.name() == rest) return true;
    return false;
  }

  std::map<std::string, const DescriptorTable*, std::less<>> by_name_;
};

struct LateTypes {
  SchemaFiles files;
  pb::DescriptorPool pool{&files};
  pb::DynamicMessageFactory factory{&pool};
  std::unique_ptr<pb::util::TypeResolver> resolver{
      pb::util::NewTypeResolverForDescriptorPool("type.googleapis.com", &pool)};
};

// Made on first use and kept to the end: it may be in use on any thread as the process
// ends.
LateTypes& Late() {
  static LateTypes* late = new LateTypes;
  return *late;
}

}  // namespace

const pb::Descriptor* FindLateMessageType(std::string_view full_name) {
  return Late().pool.FindMessageTypeByName(std::string(full_name));
}

const pb::ServiceDescriptor* FindLateService(std::string_view full_name) {
  return Late().pool.FindServiceByName(std::string(full_name));
}

const pb::Message* LatePrototype(const pb::Descriptor& type) {
  LateTypes& late = Late();
  if (type.file()->pool() != &late.pool) return nullptr;
  return late.factory.GetPrototype(&type);
}

pb::util::TypeResolver* LateTypeResolver() { return Late().resolver.get(); }

}  // namespace quorix::proto::internal
