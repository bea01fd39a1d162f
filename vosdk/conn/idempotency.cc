#include "vosdk/conn/idempotency.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

class IdempotencyLayer : public UnaryInterceptor {
 public:
  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    const std::string* key = nullptr;
    for (const auto& opt : options) {
      const auto* k = dynamic_cast<const IdempotencyKeyOption*>(opt.get());
      if (k && !k->key().empty()) key = &k->key();
    }
    if (key) return next(AddCustomIdempotencyKeyToOutgoingContext(ctx, *key), call, options);
    Result<CallContext> keyed = EnsureIdempotencyKeyInOutgoingContext(ctx);
    if (!keyed) return quorix::Fail(Error::Wrap("idempotency key", keyed.error()));
    return next(*keyed, call, options);
  }
};

}  // namespace

std::shared_ptr<const CallOption> WithIdempotencyKey(std::string key) {
  return std::make_shared<const IdempotencyKeyOption>(std::move(key));
}

CallContext AddCustomIdempotencyKeyToOutgoingContext(const CallContext& ctx, std::string_view key) {
  Metadata md = ctx.Outgoing();
  md.Set(kIdempotencyKeyHeader, key);
  return ctx.WithOutgoing(std::move(md));
}

Result<std::string> NewUUID() {
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return quorix::Fail(Error::Wrap("generate key", Error(std::strerror(errno))));
    }
    got += static_cast<size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0f];
  }
  return out;
}

Result<CallContext> AddNewIdempotencyKeyToOutgoingContext(const CallContext& ctx) {
  Result<std::string> key = NewUUID();
  if (!key) return quorix::Fail(std::move(key.error()));
  return AddCustomIdempotencyKeyToOutgoingContext(ctx, *key);
}

Result<CallContext> EnsureIdempotencyKeyInOutgoingContext(const CallContext& ctx) {
  if (ctx.Outgoing().Has(kIdempotencyKeyHeader)) return ctx;
  return AddNewIdempotencyKeyToOutgoingContext(ctx);
}

std::shared_ptr<const UnaryInterceptor> IdempotencyKeyInterceptor() {
  return std::make_shared<const IdempotencyLayer>();
}

}  // namespace vosdk::conn
