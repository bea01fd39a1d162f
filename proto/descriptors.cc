#include "proto/descriptors.h"

#include <google/protobuf/generated_message_reflection.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

namespace {

extern "C" __attribute__((weak)) const bool quorix_schema_registration_checks_threads;

// The threads of this process, from /proc/self/status ("Threads:"); 0 where unknown.
int ThreadCount() {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return 0;
  int n = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "Threads: %d", &n) == 1) break;
  }
  std::fclose(f);
  return n;
}

}  // namespace

void EnsureSchemaDescriptors() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (&quorix_schema_registration_checks_threads != nullptr) {
      if (const int n = ThreadCount(); n > 1) {
        std::fprintf(stderr,
                     "the schema registers while %d threads run: a thread started before "
                     "it, not as a quorix::proto::Thread (proto/thread.h)\n",
                     n);
        std::abort();
      }
    }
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
