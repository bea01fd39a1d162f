#include "cli/terminal/interactive/term/input.h"

#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <span>

#include "base/net/wait.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::term {
namespace {

class FdInput final : public InputSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

  Result<Chunk> Read(std::optional<std::chrono::milliseconds> timeout) override {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
    while (true) {
      if (closed_.load(std::memory_order_acquire)) return Chunk{"", true};
      pollfd input{fd_, POLLIN, 0};
      int failure = 0;
      const net::WaitResult woke = net::WaitFds(std::span(&input, 1), &wake_, deadline, &failure);
      if (failure != 0) return Fail(fmt::format("read input: {}", std::strerror(failure)));
      if (woke == net::WaitResult::kWoken) return Chunk{"", true};
      if (woke == net::WaitResult::kTimedOut) return Chunk{};
      if (input.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t got = read(fd_, buf, sizeof buf);
        if (got > 0) return Chunk{std::string(buf, static_cast<size_t>(got)), false};
        if (got == 0) return Chunk{"", true};
        if (errno == EINTR || errno == EAGAIN) continue;
        // A terminal whose other side went away reports EIO: that is the end of the input.
        if (errno == EIO) return Chunk{"", true};
        return Fail(fmt::format("read input: {}", std::strerror(errno)));
      }
      if (input.revents & POLLNVAL) return Fail("read input: bad file descriptor");
    }
  }

  void Close() override {
    closed_.store(true, std::memory_order_release);
    wake_.Raise();
  }

  bool SupportsTimeout() const override { return true; }

  /// Whether the wake-up could be made.
  bool Ready() const { return wake_.fd() >= 0; }

 private:
  int fd_;
  net::Waker wake_;
  std::atomic<bool> closed_{false};
};

class StreamInput final : public InputSource {
 public:
  explicit StreamInput(std::istream& stream) : stream_(stream) {}

  // One byte at a time: a prompt that ends at Enter leaves every later byte in the stream
  // for the next prompt or question that reads it.
  Result<Chunk> Read(std::optional<std::chrono::milliseconds>) override {
    if (closed_.load(std::memory_order_acquire)) return Chunk{"", true};
    std::streambuf* buf = stream_.rdbuf();
    if (buf == nullptr) return Chunk{"", true};
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      stream_.setstate(std::ios::eofbit);
      return Chunk{"", true};
    }
    return Chunk{std::string(1, static_cast<char>(c)), false};
  }

  void Close() override { closed_.store(true, std::memory_order_release); }
  bool SupportsTimeout() const override { return false; }

 private:
  std::istream& stream_;
  std::atomic<bool> closed_{false};
};

}  // namespace

Result<std::unique_ptr<InputSource>> NewFdInput(int fd) {
  auto input = std::make_unique<FdInput>(fd);
  if (!input->Ready()) return Fail(fmt::format("make wake-up pipe: {}", std::strerror(errno)));
  return std::unique_ptr<InputSource>(std::move(input));
}

std::unique_ptr<InputSource> NewStreamInput(std::istream& stream) {
  return std::make_unique<StreamInput>(stream);
}

Result<std::unique_ptr<InputSource>> NewInputFor(std::istream& stream) {
  if (IsTerminalStream(stream)) return NewFdInput(StreamFd(stream));
  return NewStreamInput(stream);
}

Result<std::optional<InputEvent>> KeyReader::Next() {
  while (queue_.empty()) {
    if (ended_) return std::optional<InputEvent>();
    std::optional<std::chrono::milliseconds> wait;
    if (decoder_.HasPending() && source_.SupportsTimeout()) wait = kEscapeWait;
    Result<Chunk> chunk = source_.Read(wait);
    if (!chunk) return Fail(chunk.error());
    std::vector<InputEvent> events;
    if (chunk->ended) {
      ended_ = true;
      events = decoder_.Flush();
    } else if (chunk->bytes.empty()) {
      events = decoder_.Flush();  // the wait for the rest of a sequence ran out
    } else {
      events = decoder_.Feed(chunk->bytes);
    }
    for (auto& e : events) queue_.push_back(std::move(e));
  }
  InputEvent e = std::move(queue_.front());
  queue_.pop_front();
  return std::optional<InputEvent>(std::move(e));
}

}  // namespace quorix::cli::term
