// quorix-fakeplatform: the fake platform as a program, for trying the CLI by hand.
//
//   quorix-fakeplatform --port 8443 [--plaintext] [--polls N] [--host 127.0.0.1]
//
// It prints the settings that point the CLI at it and serves until interrupted.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace {

volatile sig_atomic_t stop = 0;

void OnSignal(int) { stop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: quorix-fakeplatform [--port N] [--host ADDRESS] [--plaintext] [--polls N]\n");
  return 2;
}

bool ParseInt(std::string_view text, int* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  quorix::fakeplatform::FakePlatform::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--plaintext") {
      options.tls = false;
    } else if (arg == "--port" && has_value) {
      if (!ParseInt(argv[++i], &options.port)) return Usage();
    } else if (arg == "--polls" && has_value) {
      if (!ParseInt(argv[++i], &options.operation_polls)) return Usage();
    } else if (arg == "--host" && has_value) {
      options.host = argv[++i];
    } else {
      return Usage();
    }
  }
  auto platform = quorix::fakeplatform::FakePlatform::Start(options);
  if (!platform) {
    std::fprintf(stderr, "quorix-fakeplatform: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }
  std::printf("fake platform listening on %s (%s)\n", platform->address().c_str(),
              platform->tls() ? "TLS" : "plaintext");
  if (platform->tls()) {
    std::printf("export GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=%s\n",
                quorix::testing::TestCA().ca_path.c_str());
  }
  std::printf("export XRQ_OVERRIDE_RESOLVERS='%s'\n", platform->OverrideResolvers().c_str());
  std::fflush(stdout);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  while (!stop) pause();
  return 0;
}
