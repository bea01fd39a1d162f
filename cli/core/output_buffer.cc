#include "cli/core/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/net/write_all.h"

namespace quorix::cli {
namespace {

// stdio's block for a file or a pipe.
constexpr size_t kBlock = BUFSIZ;

}  // namespace

OutputBuffer::OutputBuffer(int fd, bool line_by_line) : fd_(fd), line_by_line_(line_by_line) {
  pending_.reserve(kBlock);
}

int OutputBuffer::Failure() const {
  std::lock_guard lock(mu_);
  return failure_;
}

bool OutputBuffer::Closed() const { return Failure() == EPIPE; }

int OutputBuffer::overflow(int c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  }
  const char ch = traits_type::to_char_type(c);
  std::lock_guard lock(mu_);
  return Put(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize OutputBuffer::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  std::lock_guard lock(mu_);
  return Put(std::string_view(s, static_cast<size_t>(n))) ? n : 0;
}

int OutputBuffer::sync() {
  std::lock_guard lock(mu_);
  return FlushPending() ? 0 : -1;
}

bool OutputBuffer::Put(std::string_view text) {
  if (failure_ != 0) return false;
  if (pending_.size() + text.size() > kBlock) {
    if (!FlushPending()) return false;
    if (text.size() >= kBlock) return WriteAll(text);
  }
  pending_.append(text);
  if (line_by_line_ && text.find('\n') != std::string_view::npos) return FlushPending();
  return true;
}

bool OutputBuffer::FlushPending() {
  if (failure_ != 0) return false;
  const bool written = WriteAll(pending_);
  pending_.clear();
  return written;
}

bool OutputBuffer::WriteAll(std::string_view text) {
  failure_ = net::WriteAll(fd_, text);
  return failure_ == 0;
}

void InstallStandardOutput(bool terminal) {
  static OutputBuffer* const installed = [terminal] {
    std::cout.flush();
    // Never destroyed: static destructors and exit's flush of std::cout may still use it.
    auto* buffer = new OutputBuffer(STDOUT_FILENO, terminal);
    std::cout.rdbuf(buffer);
    return buffer;
  }();
  (void)installed;
}

const OutputBuffer* OutputBufferOf(const std::ostream& out) {
  return dynamic_cast<const OutputBuffer*>(out.rdbuf());
}

}  // namespace quorix::cli
