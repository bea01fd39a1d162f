// Prints which build it is; the self-update tests replace one with the other.
#include <cstdio>

int main() {
  std::puts(FIXTURE_TEXT);
  return 0;
}
