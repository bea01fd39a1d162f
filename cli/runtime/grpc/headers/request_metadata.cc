#include "cli/runtime/grpc/headers/request_metadata.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "cli/aiassistant/assistant_config.h"
#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::headers {
namespace {

using vosdk::conn::CallContext;
using vosdk::conn::Metadata;

constexpr int kMaxRandomReads = 100;

// The assistant's settings, read anew for every run identity.
std::string TraceIDFromEnvironment(const Environment& env) {
  std::optional<aiassistant::AssistantConfig> config = aiassistant::ReadAssistantEnv(env);
  return config ? config->trace_id : "";
}

bool OsRandom(uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(out + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

template <size_t N>
bool AllZero(const std::array<uint8_t, N>& id) {
  return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

// Up to 100 reads until one succeeds with bytes that are not all zero; after that the
// buffer keeps what the last read left.
template <size_t N>
std::array<uint8_t, N> RandomID(const RandomSource& random) {
  std::array<uint8_t, N> id{};
  for (int i = 0; i < kMaxRandomReads; ++i) {
    if (random(id.data(), id.size()) && !AllZero(id)) break;
  }
  return id;
}

Metadata OutgoingCopy(const CallContext& ctx) { return ctx.Outgoing(); }

}  // namespace

std::optional<TraceID> ParseTraceID(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  TraceID id{};
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    id[i / 2] = static_cast<uint8_t>(id[i / 2] | (i % 2 == 0 ? v << 4 : v));
  }
  if (AllZero(id)) return std::nullopt;
  return id;
}

std::string HexID(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xf];
  }
  return out;
}

CallContext ContextWithTraceID(const CallContext& ctx, const Environment& env) {
  return ContextWithTraceID(ctx, env, OsRandom);
}

CallContext ContextWithTraceID(const CallContext& ctx, const Environment& env,
                               const RandomSource& random) {
  Metadata md = OutgoingCopy(ctx);
  std::optional<TraceID> trace_id;
  if (std::string text = TraceIDFromEnvironment(env); !text.empty()) trace_id = ParseTraceID(text);
  if (!trace_id) trace_id = RandomID<16>(random);
  SpanID span_id = RandomID<8>(random);

  std::string trace_hex = HexID(trace_id->data(), trace_id->size());
  if (auto container = ContainerFromContext(ctx)) container->AddHeaders("", trace_hex, "");
  // W3C Trace Context, version 00, sampled; written only for valid (non-zero) IDs.
  if (!AllZero(*trace_id) && !AllZero(span_id)) {
    md.Set(kTraceParentKey,
           "00-" + trace_hex + "-" + HexID(span_id.data(), span_id.size()) + "-01");
  }
  return ctx.WithOutgoing(std::move(md));
}

CallContext ContextWithCLICommand(const CallContext& ctx, std::string_view command_path) {
  if (command_path.empty()) return ctx;
  Metadata md = OutgoingCopy(ctx);
  md.Set(kCLICommandKey, command_path);
  return ctx.WithOutgoing(std::move(md));
}

CallContext ContextWithRegionRoutingFailover(const CallContext& ctx) {
  Metadata md = OutgoingCopy(ctx);
  md.Set(kRegionRoutingFailoverKey, "allow");
  return ctx.WithOutgoing(std::move(md));
}

}  // namespace quorix::cli::headers
