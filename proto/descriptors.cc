#include "proto/descriptors.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/generated_message_reflection.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace quorix::proto {
namespace internal {

using ::google::protobuf::internal::DescriptorTable;

// In the generated index beside the schema's code.
extern const DescriptorTable* const kSchemaTables[];
extern const size_t kSchemaTableCount;

// The name table (written by protoc-gen-quorix, linked with the typed clients). Weak: a
// program without it registers the whole schema for any lookup by name.
extern const char kSchemaNameText[] __attribute__((weak));
extern const uint32_t kSchemaNameStarts[] __attribute__((weak));
extern const uint16_t kSchemaNameFiles[] __attribute__((weak));
extern const size_t kSchemaNameCount __attribute__((weak));

namespace {

// libprotobuf's own files whose registration waits. Filled by initialisers before main (a
// dozen files), drained under `registration` below.
constexpr size_t kMaxDeferred = 32;
const DescriptorTable* deferred[kMaxDeferred];
size_t deferred_count = 0;
// Set once the program's first registration starts: every registration after it runs at
// once.
bool registering = false;

}  // namespace
}  // namespace internal

namespace {

using ::google::protobuf::internal::DescriptorTable;

extern "C" __attribute__((weak)) const bool quorix_schema_registration_checks_threads;

// One registration at a time; the whole schema's takes it too.
std::mutex registration;
std::atomic<bool> whole_schema{false};
// Set by RegisterRunSchema: the run's threads need no more than it registered.
std::atomic<bool> run_schema_known{false};
std::atomic<bool> threads_prepared{false};
// The schema's files registered when the first thread was about to start.
std::atomic<size_t> registered_at_threads{0};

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

// Called with `registration` held, right before a file is added.
void BeforeAdding() {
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
}

void Add(const DescriptorTable* table) {
  // Adds the file (and, first, its imports) to the pool's database unless it is there
  // already; nothing is built until a lookup asks.
  ::google::protobuf::internal::AddDescriptorsRunner add(table);
}

void RegisterDeferredLocked() {
  if (internal::deferred_count == 0) return;
  BeforeAdding();
  for (size_t i = 0; i < internal::deferred_count; ++i) Add(internal::deferred[i]);
  internal::deferred_count = 0;
}

void RegisterDeferred() {
  std::lock_guard<std::mutex> lock(registration);
  RegisterDeferredLocked();
}

void RegisterTable(const DescriptorTable* table) {
  std::lock_guard<std::mutex> lock(registration);
  // A file is marked once it and everything it imports are in the database.
  if (table->is_initialized) return;
  BeforeAdding();
  Add(table);
}

bool InDatabase(std::string_view name) {
  google::protobuf::FileDescriptorProto file;
  return google::protobuf::DescriptorPool::internal_generated_database()->FindFileContainingSymbol(
      std::string(name), &file);
}

std::string_view NameAt(size_t i) {
  const uint32_t begin = internal::kSchemaNameStarts[i];
  return {internal::kSchemaNameText + begin, internal::kSchemaNameStarts[i + 1] - begin};
}

}  // namespace

void EnsureSchemaDescriptors() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::lock_guard<std::mutex> lock(registration);
    bool missing = internal::deferred_count > 0;
    for (size_t i = 0; i < internal::kSchemaTableCount && !missing; ++i) {
      missing = !internal::kSchemaTables[i]->is_initialized;
    }
    if (missing) BeforeAdding();
    RegisterDeferredLocked();
    for (size_t i = 0; i < internal::kSchemaTableCount; ++i) Add(internal::kSchemaTables[i]);
    whole_schema = true;
  });
}

bool internal::HasSchemaNames() { return &kSchemaNameCount != nullptr; }

const DescriptorTable* internal::SchemaTableOf(std::string_view full_name) {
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

void RegisterFileOf(std::string_view full_name) {
  if (whole_schema.load()) return;
  if (!internal::HasSchemaNames()) {
    EnsureSchemaDescriptors();
    return;
  }
  if (const DescriptorTable* table = internal::SchemaTableOf(full_name)) {
    RegisterTable(table);
    return;
  }
  // Not the schema's: one of libprotobuf's own files, a file registered at start-up (a
  // test's fixture), or nowhere, which only the whole schema can tell for sure.
  RegisterDeferred();
  if (!InDatabase(full_name)) EnsureSchemaDescriptors();
}

const google::protobuf::Descriptor* FindMessageTypeByName(std::string_view full_name) {
  RegisterFileOf(full_name);
  return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
      std::string(full_name));
}

const google::protobuf::ServiceDescriptor* FindServiceByName(std::string_view full_name) {
  RegisterFileOf(full_name);
  return google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(
      std::string(full_name));
}

void RegisterTypesNamedInJson(std::string_view json) {
  if (whole_schema.load()) return;
  // An escape may spell "@type" or a name in other letters.
  if (json.find("\\u") != std::string_view::npos) {
    EnsureSchemaDescriptors();
    return;
  }
  constexpr std::string_view kKey = "\"@type\"";
  auto skip_space = [&](size_t i) {
    while (i < json.size() &&
           (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r'))
      ++i;
    return i;
  };
  for (size_t at = json.find(kKey); at != std::string_view::npos; at = json.find(kKey, at + 1)) {
    size_t i = skip_space(at + kKey.size());
    if (i >= json.size() || json[i] != ':') continue;  // not a key
    i = skip_space(i + 1);
    if (i >= json.size() || json[i] != '"') continue;  // not a name: the parser refuses it
    const size_t end = json.find_first_of("\"\\", i + 1);
    if (end == std::string_view::npos) continue;
    if (json[end] == '\\') {
      EnsureSchemaDescriptors();
      return;
    }
    std::string_view url = json.substr(i + 1, end - i - 1);
    if (const size_t slash = url.rfind('/'); slash != std::string_view::npos) {
      url.remove_prefix(slash + 1);
    }
    if (!url.empty()) RegisterFileOf(url);
  }
}

void RegisterRunSchema(std::initializer_list<std::string_view> full_names) {
  for (std::string_view name : full_names) RegisterFileOf(name);
  RegisterDeferred();
  run_schema_known = true;
}

void PrepareSchemaForThreads() {
  if (!run_schema_known.load()) EnsureSchemaDescriptors();
  if (!threads_prepared.exchange(true)) registered_at_threads = RegisteredSchemaFiles();
}

size_t RegisteredSchemaFiles() {
  size_t n = 0;
  for (size_t i = 0; i < internal::kSchemaTableCount; ++i) {
    // Set when the file is added to the pool's database (its registration).
    if (internal::kSchemaTables[i]->is_initialized) ++n;
  }
  return n;
}

size_t SchemaFileCount() { return internal::kSchemaTableCount; }

size_t FilesRegisteredAfterThreads() {
  return threads_prepared.load() ? RegisteredSchemaFiles() - registered_at_threads.load() : 0;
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

bool internal::DeferRuntimeFile(const DescriptorTable* table) {
  if (&quorix_lazy_schema_descriptors == nullptr || registering || deferred_count == kMaxDeferred) {
    return false;
  }
  deferred[deferred_count++] = table;
  return true;
}

}  // namespace quorix::proto
