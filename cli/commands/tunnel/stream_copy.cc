#include "cli/commands/tunnel/stream_copy.h"

#include <cerrno>
#include <vector>

#include "cli/runtime/errors/errors.h"
#include "proto/thread.h"

namespace quorix::cli::tunnel {
namespace {

constexpr size_t kBufferSize = 32 * 1024;

CopyResult Copy(Stream& from, Stream& to) {
  CopyResult result;
  std::vector<char> buf(kBufferSize);
  for (;;) {
    auto n = from.Read(buf);
    if (!n) {
      result.err = n.error();
      return result;
    }
    if (*n == 0) return result;
    if (Status written = to.Write(std::string_view(buf.data(), *n)); !written) {
      result.err = written.error();
      return result;
    }
    result.n += static_cast<int64_t>(*n);
  }
}

// A reset the edge's side of the stream reported while it was read (a write to the local
// side that failed with a reset is the local client's doing, not the edge's).
bool IsResetFromEdge(const Error& e) {
  if (e.Is<WriteFailedError>()) return false;
  const SocketError* s = e.As<SocketError>();
  return s != nullptr && s->code == ECONNRESET;
}

}  // namespace

std::pair<CopyResult, CopyResult> BidirectionalCopy(const vosdk::conn::CallContext& ctx, Stream& a,
                                                    Stream& b) {
  auto registration = ctx.OnCancel([&a, &b] {
    a.Close();
    b.Close();
  });
  CopyResult down, up;
  quorix::proto::Thread down_task([&] {
    down = Copy(b, a);
    a.CloseWrite();
  });
  quorix::proto::Thread up_task([&] {
    up = Copy(a, b);
    b.CloseWrite();
  });
  down_task.join();
  up_task.join();
  return {std::move(down), std::move(up)};
}

bool IsTeardownError(const Error& e) {
  return e.Is<ClosedConnectionError>() || e.Is<DeadlineExceededError>();
}

std::optional<Error> ClassifyStreamEnd(const CopyResult& down, const std::optional<Error>& up_err) {
  if (down.n == 0 && (!down.err || IsResetFromEdge(*down.err))) {
    return errors::NewConnectionError(Error(
        "edge closed the connection immediately; is a tunnel agent connected and serving this "
        "service?"));
  }
  if (down.err) return errors::NewConnectionError(Error::Wrap("connection error", *down.err));
  if (!up_err || IsTeardownError(*up_err)) return std::nullopt;
  return errors::NewConnectionError(Error::Wrap("connection error", *up_err));
}

}  // namespace quorix::cli::tunnel
