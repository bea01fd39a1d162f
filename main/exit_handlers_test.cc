// The program's exit handlers, in a program linked as quorix is: they run at exit, last
// registered first, whether they went to the table or to the C library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void* dso);
extern "C" void* __dso_handle;

namespace quorix::entry {
namespace {

struct Noisy {
  const char* name;
  ~Noisy() { std::fputs(name, stderr); }
};

// Registered before main, in the order of their definitions.
Noisy first{"first "};
Noisy second{"second "};

void PrintHeapText(void* text) { std::fputs(static_cast<const char*>(text), stderr); }

TEST(ExitHandlersTest, RunAtExitLastRegisteredFirst) {
  // Position-dependent, as the program is: the statics' handlers are in the table.
  ASSERT_LE(reinterpret_cast<uintptr_t>(&first), UINT32_MAX);
  EXPECT_EXIT(
      {
        static Noisy later{"later "};
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^later second first $");
}

TEST(ExitHandlersTest, AnArgumentOnTheHeapSendsItAndAllLaterOnesToTheCLibrary) {
  EXPECT_EXIT(
      {
        static Noisy later{"later "};
        static const std::unique_ptr<char[]> text = [] {
          auto t = std::make_unique<char[]>(6);
          std::snprintf(t.get(), 6, "heap ");
          return t;
        }();
        __cxa_atexit(PrintHeapText, text.get(), &__dso_handle);
        static Noisy last{"last "};
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^last heap later second first $");
}

}  // namespace
}  // namespace quorix::entry
