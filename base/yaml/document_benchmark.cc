// Reading the client's own small files (a configuration of a few profiles, a token cache)
// and a long request document with the YAML reader (docs/performance.md).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "base/yaml/document.h"

namespace quorix::yaml {
namespace {

std::string Configuration() {
  std::string text = "default: prod\nprofiles:\n";
  for (const char* name : {"prod", "staging", "dev"}) {
    text += fmt::format(
        "    {}:\n        endpoint: api.example.net\n        parent-id: project-e00abcdef\n"
        "        auth-type: federation\n        federation-endpoint: https://auth.example.net\n",
        name);
  }
  return text;
}

std::string TokenCache() {
  return "tokens:\n    prod:\n        token: v1.abcdefghijklmnopqrstuvwxyz0123456789\n"
         "        expires_at: 1767225600\n";
}

std::string Request(int items) {
  std::string text = "spec:\n  items:\n";
  for (int i = 0; i < items; ++i) {
    text += fmt::format("    - name: disk-{}\n      size_bytes: \"{}\"\n      labels: {{a: b}}\n",
                        i, i * 1024);
  }
  return text;
}

void Ours(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto doc = Document::Parse(text, {.first_only = true});
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(Ours, configuration, Configuration());
BENCHMARK_CAPTURE(Ours, token_cache, TokenCache());
BENCHMARK_CAPTURE(Ours, request_10000_items, Request(10000));

}  // namespace
}  // namespace quorix::yaml
