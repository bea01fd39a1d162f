#include "proto/descriptors.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/generated_message_reflection.h>
#include <google/protobuf/util/type_resolver_util.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "proto/late_types.h"
#include "proto/runtime_files.h"

namespace quorix::proto {
namespace internal {

using ::google::protobuf::internal::DescriptorTable;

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

// Whether threads may read descriptors while the schema is not all registered: a file
// not registered by now stays so, and its types come from the pool of late types.
bool LateLookups() { return threads_prepared.load() && !whole_schema.load(); }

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

void RegisterFileOf(std::string_view full_name) {
  if (whole_schema.load() || threads_prepared.load()) return;
  if (!internal::HasSchemaNames()) {
    EnsureSchemaDescriptors();
    return;
  }
  if (const DescriptorTable* table = internal::SchemaTableOf(full_name)) {
    RegisterTable(table);
    return;
  }
  // Not the schema's: one of libprotobuf's own files, a file registered at start-up (a
  // test's fixture), or nowhere. The table lists every name of the schema: registering the
  // rest of it could find nothing more.
  RegisterDeferred();
}

const google::protobuf::Descriptor* FindMessageTypeByName(std::string_view full_name) {
  RegisterFileOf(full_name);
  const google::protobuf::Descriptor* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
          std::string(full_name));
  if (type == nullptr && LateLookups()) type = internal::FindLateMessageType(full_name);
  return type;
}

const google::protobuf::ServiceDescriptor* FindServiceByName(std::string_view full_name) {
  RegisterFileOf(full_name);
  const google::protobuf::ServiceDescriptor* service =
      google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(std::string(full_name));
  if (service == nullptr && LateLookups()) service = internal::FindLateService(full_name);
  return service;
}

const google::protobuf::Message* PrototypeOf(const google::protobuf::Descriptor& type) {
  if (type.file()->pool() == google::protobuf::DescriptorPool::generated_pool()) {
    return google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type);
  }
  return internal::LatePrototype(type);
}

namespace {

// Calls `name` with the full name of every type that `json` names as an Any's payload;
// false when the names cannot be read for sure (an escape may spell "@type" or a name in
// other letters).
template <typename F>
bool ForEachTypeNamedInJson(std::string_view json, F name) {
  if (json.find("\\u") != std::string_view::npos) return false;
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
    if (json[end] == '\\') return false;
    std::string_view url = json.substr(i + 1, end - i - 1);
    if (const size_t slash = url.rfind('/'); slash != std::string_view::npos) {
      url.remove_prefix(slash + 1);
    }
    if (!url.empty()) name(url);
  }
  return true;
}

constexpr char kTypeUrlPrefix[] = "type.googleapis.com/";

// Whether a message of `type` may hold an Any (whose payload may be of any file).
bool ReachesAny(const google::protobuf::Descriptor& type,
                std::vector<const google::protobuf::Descriptor*>& seen) {
  if (type.well_known_type() == google::protobuf::Descriptor::WELLKNOWNTYPE_ANY) return true;
  for (const auto* s : seen)
    if (s == &type) return false;
  seen.push_back(&type);
  for (int i = 0; i < type.field_count(); ++i) {
    const google::protobuf::Descriptor* m = type.field(i)->message_type();
    if (m != nullptr && ReachesAny(*m, seen)) return true;
  }
  return false;
}

}  // namespace

void RegisterTypesNamedInJson(std::string_view json) {
  if (whole_schema.load() || threads_prepared.load()) return;
  if (!ForEachTypeNamedInJson(json, [](std::string_view name) { RegisterFileOf(name); })) {
    EnsureSchemaDescriptors();
  }
}

namespace {

// Whether `json` names an Any's payload that the generated pool does not hold, or may
// (names it cannot read for sure).
bool NamesTypeOutsideGeneratedPool(std::string_view json) {
  bool outside = false;
  const bool read = ForEachTypeNamedInJson(json, [&](std::string_view name) {
    if (google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
            std::string(name)) == nullptr)
      outside = true;
  });
  return outside || !read;
}

}  // namespace

google::protobuf::util::Status JsonToMessage(
    std::string_view json, google::protobuf::Message* message,
    const google::protobuf::util::JsonParseOptions& options) {
  RegisterTypesNamedInJson(json);
  if (!LateLookups() ||
      message->GetDescriptor()->file()->pool() !=
          google::protobuf::DescriptorPool::generated_pool() ||
      !NamesTypeOutsideGeneratedPool(json)) {
    return google::protobuf::util::JsonStringToMessage(std::string(json), message, options);
  }
  // As JsonStringToMessage does it, over the pool that finds every schema type.
  std::string binary;
  google::protobuf::util::Status status = google::protobuf::util::JsonToBinaryString(
      internal::LateTypeResolver(), kTypeUrlPrefix + message->GetDescriptor()->full_name(),
      std::string(json), &binary, options);
  if (status.ok() && !message->ParseFromString(binary)) {
    status = google::protobuf::util::InvalidArgumentError(
        "JSON transcoder produced invalid protobuf output.");
  }
  return status;
}

google::protobuf::util::Status MessageToJson(
    const google::protobuf::Message& message, std::string* json,
    const google::protobuf::util::JsonPrintOptions& options) {
  const google::protobuf::Descriptor& type = *message.GetDescriptor();
  std::vector<const google::protobuf::Descriptor*> seen;
  if (whole_schema.load() ||
      type.file()->pool() != google::protobuf::DescriptorPool::generated_pool() ||
      !ReachesAny(type, seen)) {
    return google::protobuf::util::MessageToJsonString(message, json, options);
  }
  if (!threads_prepared.load()) {
    // The printer resolves the payloads' types by name: an Any's own, and every file when
    // that one may hold an Any in turn.
    const google::protobuf::Descriptor* payload = nullptr;
    if (type.well_known_type() == google::protobuf::Descriptor::WELLKNOWNTYPE_ANY) {
      const google::protobuf::Reflection* r = message.GetReflection();
      const std::string url = r->GetString(message, type.FindFieldByNumber(1));
      payload = FindMessageTypeByName(std::string_view(url).substr(url.rfind('/') + 1));
    }
    seen.clear();
    if (payload == nullptr || ReachesAny(*payload, seen)) EnsureSchemaDescriptors();
    return google::protobuf::util::MessageToJsonString(message, json, options);
  }
  // As MessageToJsonString does it, over the pool that finds every schema type.
  return google::protobuf::util::BinaryToJsonString(internal::LateTypeResolver(),
                                                    kTypeUrlPrefix + type.full_name(),
                                                    message.SerializeAsString(), json, options);
}

void RegisterRunSchema(std::initializer_list<std::string_view> full_names) {
  RegisterRunSchema(std::span<const std::string_view>(full_names.begin(), full_names.size()));
}

void RegisterRunSchema(std::span<const std::string_view> full_names) {
  for (std::string_view name : full_names) RegisterFileOf(name);
  RegisterDeferred();
  run_schema_known = true;
}

namespace {

// The names a run deferred to its first thread (DeferRunSchema).
std::mutex deferred_names_lock;
std::vector<std::string> deferred_names;

void RegisterDeferredRunSchema() {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(deferred_names_lock);
    names.swap(deferred_names);
  }
  if (names.empty()) return;
  std::vector<std::string_view> views(names.begin(), names.end());
  RegisterRunSchema(views);
}

}  // namespace

void DeferRunSchema(std::span<const std::string_view> full_names) {
  if (threads_prepared.load()) return;
  std::lock_guard<std::mutex> lock(deferred_names_lock);
  deferred_names.insert(deferred_names.end(), full_names.begin(), full_names.end());
}

void PrepareSchemaForThreads() {
  if (!threads_prepared.load()) RegisterDeferredRunSchema();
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
  NoteRuntimeFile(table);
  if (&quorix_lazy_schema_descriptors == nullptr || registering || deferred_count == kMaxDeferred) {
    return false;
  }
  deferred[deferred_count++] = table;
  return true;
}

}  // namespace quorix::proto
