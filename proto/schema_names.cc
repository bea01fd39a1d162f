#include "proto/schema_names.h"

#include <cstdint>

namespace quorix::proto::internal {

using ::google::protobuf::internal::DescriptorTable;

// The name table (written by protoc-gen-quorix, linked with the typed clients). Weak: a
// program without it registers the whole schema for any lookup by name.
extern const char kSchemaNameText[] __attribute__((weak));
extern const uint32_t kSchemaNameStarts[] __attribute__((weak));
extern const uint16_t kSchemaNameFiles[] __attribute__((weak));
extern const size_t kSchemaNameCount __attribute__((weak));

namespace {

std::string_view NameAt(size_t i) {
  const uint32_t begin = kSchemaNameStarts[i];
  return {kSchemaNameText + begin, kSchemaNameStarts[i + 1] - begin};
}

}  // namespace

bool HasSchemaNames() { return &kSchemaNameCount != nullptr; }

const DescriptorTable* SchemaTableOf(std::string_view full_name) {
  if (!HasSchemaNames() || full_name.ends_with('.')) return nullptr;
  // A name, else the element it is part of: "a.B.c" is declared with "a.B".
  for (std::string_view name = full_name; !name.empty();) {
    size_t lo = 0, hi = kSchemaNameCount;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (NameAt(mid) < name) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo < kSchemaNameCount && NameAt(lo) == name) {
      const size_t file = kSchemaNameFiles[lo];
      return file < kSchemaTableCount ? kSchemaTables[file] : nullptr;
    }
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) break;
    name = name.substr(0, dot);
  }
  return nullptr;
}

}  // namespace quorix::proto::internal
