// Input sources: the bytes a prompt or view reads, with time-outs and a way to stop.
//
// A terminal (or any input with a file descriptor, when asked for) is read through
// base/net's wait, so a read can wait a bounded time (needed to tell Esc from an escape
// sequence) and can be ended from another thread by Close(). Other streams (string streams, pipes
// read through std::cin) are read through their buffer, one byte a read, so whatever a
// prompt does not use stays in the stream for the next reader: a read blocks until the
// stream gives a byte or ends, and a time-out is not available.
//
// KeyReader puts a KeyDecoder over a source and hands out one event at a time.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_INPUT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_INPUT_H_

#include <atomic>
#include <chrono>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/terminal/interactive/term/keys.h"

namespace quorix::cli::term {

/// What one read gave: bytes, or the end of the input, or (bytes empty, not ended) a
/// time-out.
struct Chunk {
  std::string bytes;
  bool ended = false;
};

/// A source of input bytes; see the file comment.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Waits for bytes up to `timeout` (for ever without one). Errors: the read failed.
  virtual Result<Chunk> Read(std::optional<std::chrono::milliseconds> timeout) = 0;
  /// Ends the input: pending and later reads report the end. Safe from any thread.
  virtual void Close() = 0;
  /// Whether Read honours time-outs.
  virtual bool SupportsTimeout() const = 0;
};

/// A source over a file descriptor (not owned, not closed). Errors: the wake-up
/// cannot be made.
Result<std::unique_ptr<InputSource>> NewFdInput(int fd);

/// A source over a stream's buffer.
std::unique_ptr<InputSource> NewStreamInput(std::istream& stream);

/// The source for a prompt's input: over the descriptor when the stream is a terminal,
/// else over the stream.
Result<std::unique_ptr<InputSource>> NewInputFor(std::istream& stream);

/// Decoded events from a source, one at a time.
class KeyReader {
 public:
  explicit KeyReader(InputSource& source) : source_(source) {}

  /// The next event; nothing once the input has ended. Errors: a read failed.
  Result<std::optional<InputEvent>> Next();

 private:
  InputSource& source_;
  KeyDecoder decoder_;
  std::deque<InputEvent> queue_;
  bool ended_ = false;
};

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_INPUT_H_
