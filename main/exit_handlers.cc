// Linked only into the quorix command (quorix_exit_handlers): the link wraps __cxa_atexit,
// through which every static object with a destructor is registered. Some 1,900 of them
// register before main (1,360 the schema's default instances, 480 the iostreams' guard of
// each file that includes <iostream>), and the C library's registration takes a lock and a
// slot in a calloc'd block of 32 for each: some 160,000 instructions and 15 pages of heap
// at every start. Here a registration takes a slot of one table, and the table runs as one
// exit handler, registered in the place of its first entry: the handlers still run at exit,
// last registered first (all of the program's registrations come through here; once the
// table is full the rest go to the C library, all registered after the table's own
// handler, so they run before it, as they should). The program ends with _Exit, so they
// run only where something calls exit.
//
// The schema's default instances register their holders' destructors, which are empty (the
// code generation checks it): those registrations are left out. The instances lie in a
// section of their own (cmake/QuorixProto.cmake), which tells them apart.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The linker's bounds of the default instances' section; null in a program without them.
extern "C" const char __start_quorix_default_instances[] __attribute__((weak));
extern "C" const char __stop_quorix_default_instances[] __attribute__((weak));

extern "C" int __real___cxa_atexit(void (*fn)(void*), void* arg, void* dso);

namespace {

// A position-dependent program's functions and statics lie below 4 GiB, so a slot holds
// each address in 32 bits (8 bytes a slot: the table's pages are touched too). A function
// or argument above that (an object on the heap) closes the table, so that it and every
// later registration go to the C library in their order.
struct Handler {
  uint32_t fn;
  uint32_t arg;
};

constexpr size_t kSlots = 8192;
Handler handlers[kSlots];
std::atomic<size_t> used{0};

bool Fits(uintptr_t address) { return address <= UINT32_MAX; }

bool IsDefaultInstance(const void* arg) {
  const auto* p = static_cast<const char*>(arg);
  return p >= __start_quorix_default_instances && p < __stop_quorix_default_instances;
}

void RunHandlers(void*) {
  // A handler may register another (a static made while the others are destroyed): it
  // runs next.
  for (size_t n = std::min(used.load(), kSlots); n > 0; n = std::min(used.load(), kSlots)) {
    used.store(n - 1);
    const Handler h = handlers[n - 1];
    if (h.fn == 0) continue;
    reinterpret_cast<void (*)(void*)>(uintptr_t{h.fn})(reinterpret_cast<void*>(uintptr_t{h.arg}));
  }
}

}  // namespace

extern "C" int __wrap___cxa_atexit(void (*fn)(void*), void* arg, void* dso) {
  if (IsDefaultInstance(arg)) return 0;  // an empty destructor: nothing to run at exit
  const size_t slot = used.fetch_add(1);
  if (slot >= kSlots) return __real___cxa_atexit(fn, arg, dso);
  const uintptr_t f = reinterpret_cast<uintptr_t>(fn);
  const uintptr_t a = reinterpret_cast<uintptr_t>(arg);
  if (!Fits(f) || !Fits(a)) {
    handlers[slot] = {0, 0};  // a gap, passed over at exit
    used.store(kSlots);
    return __real___cxa_atexit(fn, arg, dso);
  }
  handlers[slot] = {static_cast<uint32_t>(f), static_cast<uint32_t>(a)};
  if (slot == 0) return __real___cxa_atexit(RunHandlers, nullptr, dso);
  return 0;
}
