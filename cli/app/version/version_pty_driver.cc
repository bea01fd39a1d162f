// Prints the user agent as the program on a terminal (or partly redirected) builds it.
//
//   cli_version_pty_driver [stdin-null] [stdout-null]
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/environment.h"
#include "cli/app/version/version.h"
#include "tests/testmain/live_environment.h"

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "stdin-null" && std::freopen("/dev/null", "r", stdin) == nullptr) return 65;
    if (arg == "stdout-null" && std::freopen("/dev/null", "w", stdout) == nullptr) return 65;
  }
  quorix::cli::version::VersionText ua = quorix::cli::version::UserAgent();
  std::fprintf(stderr, "ua=[%s] error=[%s]\n", ua.text.c_str(),
               ua.error ? ua.error->Message().c_str() : "");
  return 0;
}
