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

#include "proto/runtime_files.h"
#include "proto/schema_names.h"

namespace quorix::proto::internal {

namespace {

namespace pb = google::protobuf;
using ::google::protobuf::internal::DescriptorTable;

// The encoded files of the schema and of everything they import (libprotobuf's own files
// among them), answered from the descriptor tables: constant data. The pool asks for a file
// by a name it declares, which the schema's name table answers (or, for a name of
// libprotobuf's, the few files of libprotobuf's the program links), and by file name only
// for an import of a file it was handed before; so the tables of those imports are all it
// needs to know by name, and no index of every file is made. The pool calls in under its
// own lock; the lock here keeps that true of any caller.
class SchemaFiles : public pb::DescriptorDatabase {
 public:
  bool FindFileByName(const std::string& filename, pb::FileDescriptorProto* output) override {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = imports_.find(filename);
    return it != imports_.end() && Serve(*it->second, output);
  }

  bool FindFileContainingSymbol(const std::string& symbol,
                                pb::FileDescriptorProto* output) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (const DescriptorTable* table = SchemaTableOf(symbol)) return Serve(*table, output);
    // libprotobuf's own files, which the name table does not list: a dozen at most, read
    // only for a name that is no schema file's.
    // A file that declares it holds its last part as text: only such a file is decoded.
    const std::string_view last = LastPart(symbol);
    for (const DescriptorTable* table : RuntimeFileTables()) {
      if (std::string_view(table->descriptor, table->size).find(last) == std::string_view::npos)
        continue;
      if (Decode(*table, output) && Declares(*output, symbol)) return Serve(*table, output);
    }
    return false;
  }

  bool FindFileContainingExtension(const std::string&, int, pb::FileDescriptorProto*) override {
    return false;
  }

  // How many files were decoded for the pool.
  size_t Decoded() {
    std::lock_guard<std::mutex> lock(mu_);
    return served_;
  }

 private:
  static bool Decode(const DescriptorTable& table, pb::FileDescriptorProto* output) {
    return output->ParseFromArray(table.descriptor, table.size);
  }

  // Decodes `table` into `output` and learns the tables of its imports by name.
  bool Serve(const DescriptorTable& table, pb::FileDescriptorProto* output) {
    if (!Decode(table, output)) return false;
    ++served_;
    for (int i = 0; i < table.num_deps; ++i) {
      if (const DescriptorTable* dep = table.deps[i]) imports_.emplace(dep->filename, dep);
    }
    return true;
  }

  // "Timestamp" of "google.protobuf.Timestamp" ("seconds" of a name of its field).
  static std::string_view LastPart(std::string_view symbol) {
    const size_t dot = symbol.rfind('.');
    return dot == std::string_view::npos ? symbol : symbol.substr(dot + 1);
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

  std::mutex mu_;
  std::map<std::string_view, const DescriptorTable*> imports_;
  size_t served_ = 0;
};

// A pool over those files. It builds a file's imports only when something reads a type
// they declare (a field's message type), as the generated pool does: the files come from
// the generated code, which the compiler checked, so nothing a build of the imports would
// find wrong is left to find.
struct LatePool : pb::DescriptorPool {
  explicit LatePool(SchemaFiles* files) : pb::DescriptorPool(files) {
    InternalSetLazilyBuildDependencies();
  }
};

struct LateTypes {
  SchemaFiles files;
  LatePool pool{&files};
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

size_t LateFilesDecoded() { return Late().files.Decoded(); }

bool IsLateFileBuilt(const std::string& filename) {
  return Late().pool.InternalIsFileLoaded(filename);
}

}  // namespace quorix::proto::internal
