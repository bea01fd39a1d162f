#include "vosdk/conn/idempotency.h"

#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

// Random bytes for keys, drawn from the kernel a block at a time: one system call serves
// sixteen keys instead of one. The block is the thread's own, and a child made by fork
// starts without one, so that it never sends its parent's keys.
struct RandomBlock {
  unsigned char bytes[256] = {};
  size_t used = sizeof bytes;
};
constinit thread_local RandomBlock random_block;

void DropRandomBlock() { random_block.used = sizeof random_block.bytes; }

[[maybe_unused]] const int random_block_at_fork = pthread_atfork(nullptr, nullptr, DropRandomBlock);

// Fills the block afresh (one call in sixteen, so out of line).
[[gnu::noinline]] Status RefillRandomBlock(RandomBlock& block) {
  size_t got = 0;
  while (got < sizeof block.bytes) {
    ssize_t r = getrandom(block.bytes + got, sizeof block.bytes - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return quorix::Fail(Error(std::strerror(errno)));
    }
    got += static_cast<size_t>(r);
  }
  block.used = 0;
  return quorix::Ok();
}

Status RandomBytes(unsigned char* out, size_t n) {
  RandomBlock& block = random_block;
  if (sizeof block.bytes - block.used < n) {
    if (Status s = RefillRandomBlock(block); !s) [[unlikely]] {
      return s;
    }
  }
  std::memcpy(out, block.bytes + block.used, n);
  block.used += n;
  return quorix::Ok();
}

// A new UUID's text into `text`; "generate key: …" when the random source fails.
Status NewUUIDText(char (&text)[36]) {
  unsigned char b[16];
  if (Status s = RandomBytes(b, sizeof b); !s) [[unlikely]] {
    return quorix::Fail(Error::Wrap("generate key", s.error()));
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
    text[at++] = kHex[b[i] >> 4];
    text[at++] = kHex[b[i] & 0x0f];
  }
  return quorix::Ok();
}

// Whether `ctx`'s outgoing metadata holds a key, read through its entries as the
// transport reads them: Outgoing() would put the whole metadata together for the question.
bool HasKey(const CallContext& ctx) {
  bool found = false;
  ctx.ForEachOutgoing([&found](std::string_view key, std::string_view) {
    if (key == kIdempotencyKeyHeader) found = true;
  });
  return found;
}

// The call's end when no key could be made, out of the way of the layer's common path.
[[gnu::cold, gnu::noinline]] Status KeyFailure(const Error& err) {
  return quorix::Fail(Error::Wrap("idempotency key", err));
}

class IdempotencyLayer : public UnaryInterceptor {
 public:
  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    const std::string* key = nullptr;
    for (const auto& opt : options) {
      const auto* k = dynamic_cast<const IdempotencyKeyOption*>(opt.get());
      if (k && !k->key().empty()) key = &k->key();
    }
    if (key) [[unlikely]] {
      return next(AddCustomIdempotencyKeyToOutgoingContext(ctx, *key), call, options);
    }
    if (HasKey(ctx)) return next(ctx, call, options);
    // The key is made on the stack and kept in the context's node: no string of its own,
    // and no Result holding a context.
    char text[36];
    if (Status s = NewUUIDText(text); !s) [[unlikely]] {
      return KeyFailure(s.error());
    }
    return next(ctx.WithOutgoingText(kIdempotencyKeyHeader, std::string_view(text, sizeof text)),
                call, options);
  }
};

}  // namespace

std::shared_ptr<const CallOption> WithIdempotencyKey(std::string key) {
  return std::make_shared<const IdempotencyKeyOption>(std::move(key));
}

CallContext AddCustomIdempotencyKeyToOutgoingContext(const CallContext& ctx, std::string_view key) {
  return ctx.WithOutgoingText(kIdempotencyKeyHeader, key);
}

Result<std::string> NewUUID() {
  char text[36];
  if (Status s = NewUUIDText(text); !s) return quorix::Fail(std::move(s.error()));
  return std::string(text, sizeof text);
}

Result<CallContext> AddNewIdempotencyKeyToOutgoingContext(const CallContext& ctx) {
  char text[36];
  if (Status s = NewUUIDText(text); !s) return quorix::Fail(std::move(s.error()));
  return ctx.WithOutgoingText(kIdempotencyKeyHeader, std::string_view(text, sizeof text));
}

Result<CallContext> EnsureIdempotencyKeyInOutgoingContext(const CallContext& ctx) {
  if (HasKey(ctx)) return ctx;
  return AddNewIdempotencyKeyToOutgoingContext(ctx);
}

std::shared_ptr<const UnaryInterceptor> IdempotencyKeyInterceptor() {
  return std::make_shared<const IdempotencyLayer>();
}

}  // namespace vosdk::conn
