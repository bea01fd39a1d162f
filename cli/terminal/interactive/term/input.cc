#include "cli/terminal/interactive/term/input.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>

#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::term {
namespace {

class FdInput final : public InputSource {
 public:
  FdInput(int fd, int wake_read, int wake_write)
      : fd_(fd), wake_read_(wake_read), wake_write_(wake_write) {}
  ~FdInput() override {
    close(wake_read_);
    close(wake_write_);
  }

  Result<Chunk> Read(std::optional<std::chrono::milliseconds> timeout) override {
    const auto deadline = timeout ? std::chrono::steady_clock::now() + *timeout
                                  : std::chrono::steady_clock::time_point::max();
    while (true) {
      if (closed_.load(std::memory_order_acquire)) return Chunk{"", true};
      int wait_ms = -1;
      if (timeout) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
      const int n = poll(fds, 2, wait_ms);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(fmt::format("read input: {}", std::strerror(errno)));
      }
      if (fds[1].revents != 0) return Chunk{"", true};
      if (n == 0) return Chunk{};
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t got = read(fd_, buf, sizeof buf);
        if (got > 0) return Chunk{std::string(buf, static_cast<size_t>(got)), false};
        if (got == 0) return Chunk{"", true};
        if (errno == EINTR || errno == EAGAIN) continue;
        // A terminal whose other side went away reports EIO: that is the end of the input.
        if (errno == EIO) return Chunk{"", true};
        return Fail(fmt::format("read input: {}", std::strerror(errno)));
      }
      if (fds[0].revents & POLLNVAL) return Fail("read input: bad file descriptor");
    }
  }

  void Close() override {
    closed_.store(true, std::memory_order_release);
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wake_write_, &b, 1);
  }

  bool SupportsTimeout() const override { return true; }

 private:
  int fd_;
  int wake_read_;
  int wake_write_;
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
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Fail(fmt::format("make wake-up pipe: {}", std::strerror(errno)));
  }
  return std::unique_ptr<InputSource>(new FdInput(fd, p[0], p[1]));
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
