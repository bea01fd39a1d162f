#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "vosdk/proto/tokensanitizer/credential_mask.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::tokensanitizer {
namespace {

// Every logged call with a bearer token sanitizes it.
void BM_SanitizeV1(benchmark::State& state) {
  const std::string token =
      "v1.CiRmNDk4YmRiYy1iNzRlLTRlMGUtYTFmMy1kNmNlNWUzY2JiZDM." + std::string(342, 'S');
  for (auto _ : state) benchmark::DoNotOptimize(ExtendedTokenSanitizer().Sanitize(token));
}
BENCHMARK(BM_SanitizeV1);

// Every --debug line passes the line mask, with what a sign-in holds (its assertion, the
// token, a cached one, a proxy's password): a program's line of 200 bytes and a gRPC dump
// of 1 KiB of bytes (hex and text, about 4 KiB); without values held (the second argument
// 0) it is the cost of the words the mask knows alone.
void BM_MaskLine(benchmark::State& state) {
  ForgetHeldSecretsForTesting();
  if (state.range(1) != 0) {
    HoldSecret("eyJhbGciOiJSUzI1NiJ9.eyJpc3MiOiJzZXJ2aWNlYWNjb3VudCJ9." + std::string(342, 'S'),
               SecretKind::kToken);
    HoldSecret("qt1.issued-1.serviceaccount-e00tokens", SecretKind::kToken);
    HoldSecret("v1.cached-token.signature-part", SecretKind::kToken);
    HoldSecret("s3cr3t-PW", SecretKind::kPassword);
  }
  std::string line;
  if (state.range(0) == 0) {
    line =
        "time=2026-12-31T15:06:55.296Z level=DEBUG msg=\"finished call\" grpc.service=quorix."
        "compute.v1.DiskService grpc.method=List grpc.code=OK grpc.time_ms=12.5 peer=127.0.0.1";
  } else {
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bytes += static_cast<char>('a' + i % 26);
    line = "level=INFO msg=\"READ 0x55ea3f0abae0: ";
    for (unsigned char c : bytes) line += fmt::format("{:02x} ", c);
    line += "'" + bytes + "'\" source=grpc file=tcp_posix.cc line=617";
  }
  for (auto _ : state) benchmark::DoNotOptimize(MaskCredentials(line));
  ForgetHeldSecretsForTesting();
}
BENCHMARK(BM_MaskLine)->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
}  // namespace vosdk::tokensanitizer
