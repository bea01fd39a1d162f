// Copying a tunnel's two directions: local stream to edge ("up") and edge to local stream
// ("down"), each until its source ends, with half-close, and the rule that turns how the
// two ended into the tunnel's result.
//
//   auto [down, up] = BidirectionalCopy(ctx, local, edge);
//   if (auto err = ClassifyStreamEnd(down, up.err)) report(*err);
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_STREAM_COPY_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_STREAM_COPY_H_

#include <cstdint>
#include <optional>
#include <utility>

#include "base/error.h"
#include "cli/commands/tunnel/stream.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::tunnel {

/// How one direction ended.
struct CopyResult {
  int64_t n = 0;             ///< bytes written to the destination
  std::optional<Error> err;  ///< the first read or write failure; none at the source's end
};

/// Copies `b` to `a` and `a` to `b` at once, each direction until its source ends or a
/// read or write fails, then half-closes that direction's destination (CloseWrite), so
/// the other direction goes on until its own source ends. Cancelling `ctx` closes `a`,
/// then `b`, which ends both. Gives the result of b→a first, then of a→b.
std::pair<CopyResult, CopyResult> BidirectionalCopy(const vosdk::conn::CallContext& ctx, Stream& a,
                                                    Stream& b);

/// Whether `e` is the end of a stream that this side closed or broke off on purpose (a
/// closed connection, a read deadline).
bool IsTeardownError(const Error& e);

/// The tunnel's result, given how the edge-to-local direction ended and the error of the
/// local-to-edge one: "edge closed the connection immediately; …" when the edge sent
/// nothing and closed or reset; "connection error: …" for a failure of either direction
/// that is no teardown; none otherwise. All errors are of kind ConnectionError.
std::optional<Error> ClassifyStreamEnd(const CopyResult& down, const std::optional<Error>& up_err);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_STREAM_COPY_H_
