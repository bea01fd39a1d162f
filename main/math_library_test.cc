// The math functions of a program linked as quorix is: its own definitions, which give the
// math library's results. (That quorix itself starts without the library is the linkage
// test's: this test's framework needs a libm function of its own.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

namespace {

// Called through pointers, so that the compiler neither folds nor inlines them.
template <typename F>
F* Through(F* fn) {
  F* volatile kept = fn;
  return kept;
}

std::string DefinedIn(const void* fn) {
  Dl_info info{};
  return dladdr(fn, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(MathLibraryTest, TheProgramsOwnFunctionsGiveTheLibrarysResults) {
  EXPECT_EQ(Through(&pow)(2, 10), 1024);
  EXPECT_EQ(Through(&pow)(2, 0.5), 1.4142135623730951);
  EXPECT_EQ(Through(&log2)(8), 3);
  EXPECT_EQ(Through(&log2)(10), 3.321928094887362);
  EXPECT_EQ(Through(&sqrt)(2), 1.4142135623730951);
  EXPECT_TRUE(std::isnan(Through(&sqrt)(-1)));
  EXPECT_EQ(Through(&round)(2.5), 3);
  EXPECT_EQ(Through(&round)(-2.5), -3);
  EXPECT_EQ(Through(&llround)(-2.5), -3);
  EXPECT_EQ(Through(&llround)(4503599627370497.0), 4503599627370497LL);
  EXPECT_TRUE(std::isnan(Through(&nan)("")));
  EXPECT_TRUE(std::isnan(Through(&nanf)("")));

  const int mode = Through(&fegetround)();
  EXPECT_EQ(mode, FE_TONEAREST);
  EXPECT_EQ(Through(&fesetround)(FE_DOWNWARD), 0);
  EXPECT_EQ(Through(&fegetround)(), FE_DOWNWARD);
  EXPECT_EQ(Through(&fesetround)(mode), 0);

  int exponent = 0;
  EXPECT_EQ(Through(&frexp)(8, &exponent), 0.5);
  EXPECT_EQ(exponent, 4);
  EXPECT_EQ(Through(&frexpl)(8.0L, &exponent), 0.5L);
  EXPECT_EQ(exponent, 4);
  EXPECT_EQ(Through(&ldexp)(0.5, 4), 8);
  EXPECT_EQ(Through(&ldexpf)(0.5F, 4), 8.0F);
  EXPECT_EQ(Through(&ldexpl)(0.5L, 4), 8.0L);
  double whole = 0;
  EXPECT_EQ(Through(&modf)(3.25, &whole), 0.25);
  EXPECT_EQ(whole, 3);

  // The link took the program's definitions, not the library's.
  const std::string program = DefinedIn(reinterpret_cast<const void*>(&DefinedIn));
  for (const void* fn : {reinterpret_cast<const void*>(&pow), reinterpret_cast<const void*>(&ldexp),
                         reinterpret_cast<const void*>(&fesetround)}) {
    EXPECT_EQ(DefinedIn(fn), program);
  }
}

}  // namespace
