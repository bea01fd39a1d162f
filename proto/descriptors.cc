#include "proto/descriptors.h"

#include <google/protobuf/generated_message_reflection.h>

#include <cstddef>
#include <mutex>

namespace quorix::proto {
namespace internal {

// In the generated index beside the schema's code.
extern const ::google::protobuf::internal::DescriptorTable* const kSchemaTables[];
extern const size_t kSchemaTableCount;

namespace {

// libprotobuf's own files whose registration waits for EnsureSchemaDescriptors. Filled by
// initialisers before main (a dozen files), read once under the call_once below.
constexpr size_t kMaxDeferred = 32;
const ::google::protobuf::internal::DescriptorTable* deferred[kMaxDeferred];
size_t deferred_count = 0;
// Set once EnsureSchemaDescriptors starts: every registration after it runs at once.
bool registering = false;

}  // namespace
}  // namespace internal

void EnsureSchemaDescriptors() {
  static std::once_flag once;
  std::call_once(once, [] {
    internal::registering = true;
    for (size_t i = 0; i < internal::deferred_count; ++i) {
      ::google::protobuf::internal::AddDescriptorsRunner add(internal::deferred[i]);
    }
    internal::deferred_count = 0;
    for (size_t i = 0; i < internal::kSchemaTableCount; ++i) {
      // Adds the file (and, first, its imports) to the pool's database unless it is
      // there already; nothing is built until a lookup asks.
      ::google::protobuf::internal::AddDescriptorsRunner add(internal::kSchemaTables[i]);
    }
  });
}

size_t RegisteredSchemaFiles() {
  size_t n = 0;
  for (size_t i = 0; i < internal::kSchemaTableCount; ++i) {
    // Set when the file is added to the pool's database (its registration).
    if (internal::kSchemaTables[i]->is_initialized) ++n;
  }
  return n;
}

size_t DeferredRuntimeFiles() { return internal::deferred_count; }

namespace {

// Only a program that defines this symbol (the quorix command) registers lazily; tests and
// tools get the whole schema at start-up, as protobuf itself would register it.
extern "C" __attribute__((weak)) const bool quorix_lazy_schema_descriptors;

[[maybe_unused]] const bool registered_at_start = [] {
  if (&quorix_lazy_schema_descriptors == nullptr) EnsureSchemaDescriptors();
  return true;
}();

}  // namespace

bool internal::DeferRuntimeFile(const ::google::protobuf::internal::DescriptorTable* table) {
  if (&quorix_lazy_schema_descriptors == nullptr || registering || deferred_count == kMaxDeferred) {
    return false;
  }
  deferred[deferred_count++] = table;
  return true;
}

}  // namespace quorix::proto
