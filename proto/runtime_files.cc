#include "proto/runtime_files.h"

#include <cstddef>

namespace quorix::proto::internal {

namespace {

using ::google::protobuf::internal::DescriptorTable;

// Filled before main, read after: libprotobuf has a dozen or two such files.
constexpr size_t kMaxRuntimeFiles = 64;
const DescriptorTable* runtime_files[kMaxRuntimeFiles];
size_t runtime_file_count = 0;

}  // namespace

void NoteRuntimeFile(const DescriptorTable* table) {
  if (runtime_file_count < kMaxRuntimeFiles) runtime_files[runtime_file_count++] = table;
}

std::span<const DescriptorTable* const> RuntimeFileTables() {
  return {runtime_files, runtime_file_count};
}

}  // namespace quorix::proto::internal
