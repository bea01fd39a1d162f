// Linked only into the quorix command (quorix_math_library): the C math library, opened
// when one of its functions is first called instead of loaded with the program.
//
// Loading libm at every start cost its mapping, relocation and symbol lookups and some
// eight page faults, about 0.1 ms of the 1.5 ms of `quorix version` on a virtual machine,
// while a run calls it only now and then: the progress display's and a token's rounding,
// gRPC's flow control, the parsing of numbers.
// The program defines the functions it references from libm; each opens the library the
// first time and calls the library's own function, so the results are the library's. The
// few that the C library defines too are taken from it, which is loaded already. The link
// keeps libm out (--as-needed); a test of the linkage fails when the program references a
// libm function missing here.
//
// Not <cmath>: its declarations carry the C library's exception specification, and these
// definitions are the functions themselves.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Unavailable(const char* why) {
  std::fprintf(stderr, "quorix: the C math library is unavailable: %s\n", why);
  std::abort();
}

void* MathLibrary() {
  static void* const library = [] {
    void* handle = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) Unavailable(dlerror());
    return handle;
  }();
  return library;
}

// The definition of `name` in `library` (RTLD_NEXT: the objects loaded after the program).
template <typename F>
F* Find(void* library, const char* name) {
  void* fn = dlsym(library, name);
  if (fn == nullptr) Unavailable(dlerror());
  return reinterpret_cast<F*>(fn);
}

template <typename F>
F* FromMathLibrary(const char* name) {
  return Find<F>(MathLibrary(), name);
}

template <typename F>
F* FromCLibrary(const char* name) {
  return Find<F>(RTLD_NEXT, name);
}

}  // namespace

extern "C" {

double pow(double x, double y) {
  static auto* const fn = FromMathLibrary<double(double, double)>("pow");
  return fn(x, y);
}

double log2(double x) {
  static auto* const fn = FromMathLibrary<double(double)>("log2");
  return fn(x);
}

double sqrt(double x) {
  static auto* const fn = FromMathLibrary<double(double)>("sqrt");
  return fn(x);
}

double round(double x) {
  static auto* const fn = FromMathLibrary<double(double)>("round");
  return fn(x);
}

long long llround(double x) {
  static auto* const fn = FromMathLibrary<long long(double)>("llround");
  return fn(x);
}

double nan(const char* tag) {
  static auto* const fn = FromMathLibrary<double(const char*)>("nan");
  return fn(tag);
}

float nanf(const char* tag) {
  static auto* const fn = FromMathLibrary<float(const char*)>("nanf");
  return fn(tag);
}

int fegetround() {
  static auto* const fn = FromMathLibrary<int()>("fegetround");
  return fn();
}

int fesetround(int mode) {
  static auto* const fn = FromMathLibrary<int(int)>("fesetround");
  return fn(mode);
}

double frexp(double x, int* exponent) {
  static auto* const fn = FromCLibrary<double(double, int*)>("frexp");
  return fn(x, exponent);
}

long double frexpl(long double x, int* exponent) {
  static auto* const fn = FromCLibrary<long double(long double, int*)>("frexpl");
  return fn(x, exponent);
}

double ldexp(double x, int exponent) {
  static auto* const fn = FromCLibrary<double(double, int)>("ldexp");
  return fn(x, exponent);
}

float ldexpf(float x, int exponent) {
  static auto* const fn = FromCLibrary<float(float, int)>("ldexpf");
  return fn(x, exponent);
}

long double ldexpl(long double x, int exponent) {
  static auto* const fn = FromCLibrary<long double(long double, int)>("ldexpl");
  return fn(x, exponent);
}

double modf(double x, double* whole) {
  static auto* const fn = FromCLibrary<double(double, double*)>("modf");
  return fn(x, whole);
}

}  // extern "C"
