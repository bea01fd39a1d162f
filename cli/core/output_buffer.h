// The buffer under the process's standard output: it writes to a file descriptor and
// remembers the first write that failed, so that a run whose output went nowhere (a full
// disk, a broken device) ends with that failure instead of success.
//
//   cli::InstallStandardOutput(terminals.out);     // once, before anything is written
//   ...
//   std::cout.flush();
//   if (const OutputBuffer* b = cli::OutputBufferOf(std::cout); b && b->Failure() != 0) ...
//
// A failed write leaves the stream that wrote bad, as stdio's would, so each writer that
// looks (`if (!out)`) sees it; the buffer then drops what it holds and refuses every later
// write at once, so that a long run (a --follow) stops at its next check rather than run
// on. A reader that closed its pipe is no failure to tell: with SIGPIPE at its default the
// process ends by the signal, quietly, as it always did; with it ignored the write fails
// with EPIPE, which the buffer remembers like any other failure and Closed() names.
//
// The buffer keeps no put area of its own in the stream: every write is a call into it
// under its mutex, so the threads that print at once (a spinner beside the run) are as
// safe as with stdio. On a terminal it writes each line out when it ends, as stdio does;
// elsewhere when its block is full or the stream is flushed.
#ifndef QUORIX_CLI_CORE_OUTPUT_BUFFER_H_
#define QUORIX_CLI_CORE_OUTPUT_BUFFER_H_

#include <iosfwd>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>

namespace quorix::cli {

class OutputBuffer : public std::streambuf {
 public:
  /// Writes to `fd`, which it does not own; `line_by_line` writes out at each line break.
  OutputBuffer(int fd, bool line_by_line);

  int fd() const { return fd_; }
  /// The errno of the first failed write, or 0.
  int Failure() const;
  /// Whether that failure was a reader that closed its pipe (EPIPE).
  bool Closed() const;

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Put(std::string_view text);
  bool FlushPending();
  bool WriteAll(std::string_view text);

  const int fd_;
  const bool line_by_line_;
  mutable std::mutex mu_;
  std::string pending_;
  int failure_ = 0;
};

/// Puts an OutputBuffer over descriptor 1 under std::cout, line by line when it is a
/// terminal (`terminal`, the run's answer: run_terminals.h); a later call changes
/// nothing. What std::cout held is written out first. The buffer lives to the end of the
/// process.
void InstallStandardOutput(bool terminal);

/// The OutputBuffer under `out`, or null where it writes elsewhere (a string stream).
const OutputBuffer* OutputBufferOf(const std::ostream& out);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_OUTPUT_BUFFER_H_
