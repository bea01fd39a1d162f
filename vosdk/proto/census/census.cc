#include "vosdk/proto/census/census.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>

#include <algorithm>

#include "proto/descriptors.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

void CountMessage(const pb::Descriptor& message, Census& census) {
  if (message.options().map_entry()) {
    ++census.map_entries;
  } else {
    ++census.messages;
  }
  census.enums += message.enum_type_count();
  census.extensions += message.extension_count();
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CountMessage(*message.nested_type(i), census);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Census& c) {
  return out << "files=" << c.files << " content_free=" << c.content_free_files
             << " messages=" << c.messages << " map_entries=" << c.map_entries
             << " enums=" << c.enums << " services=" << c.services << " methods=" << c.methods
             << " extensions=" << c.extensions;
}

std::vector<std::string> RegisteredFiles() {
  quorix::proto::EnsureSchemaDescriptors();
  std::vector<std::string> names;
  pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&names);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> FilesOfPackage(std::string_view package) {
  std::vector<std::string> out;
  for (const std::string& name : RegisteredFiles()) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
    if (file != nullptr && file->package() == package) out.push_back(name);
  }
  return out;
}

Census CensusOfPackage(std::string_view package) { return CensusOfFiles(FilesOfPackage(package)); }

Census CensusOfDirectory(std::string_view dir) {
  std::string prefix(dir);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> paths;
  for (const std::string& name : RegisteredFiles()) {
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
      paths.push_back(name);
    }
  }
  return CensusOfFiles(paths);
}

Census CensusOfFiles(const std::vector<std::string>& paths) {
  quorix::proto::EnsureSchemaDescriptors();
  Census census;
  for (const std::string& path : paths) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(path);
    if (file == nullptr) continue;
    ++census.files;
    if (file->message_type_count() == 0 && file->enum_type_count() == 0 &&
        file->service_count() == 0 && file->extension_count() == 0) {
      ++census.content_free_files;
    }
    census.enums += file->enum_type_count();
    census.extensions += file->extension_count();
    census.services += file->service_count();
    for (int i = 0; i < file->service_count(); ++i) {
      census.methods += file->service(i)->method_count();
    }
    for (int i = 0; i < file->message_type_count(); ++i) {
      CountMessage(*file->message_type(i), census);
    }
  }
  return census;
}

}  // namespace vosdk::proto
