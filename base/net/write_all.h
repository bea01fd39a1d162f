// The whole of a text written to a descriptor: the short writes continued, an interrupted
// one repeated, and a descriptor left non-blocking by whoever opened it waited on until it
// takes more (WaitFd, wait.h), so that only a real failure ends the writing.
//
//   if (int err = net::WriteAll(STDOUT_FILENO, text); err != 0) ...   // errno, EPIPE too
#ifndef QUORIX_BASE_NET_WRITE_ALL_H_
#define QUORIX_BASE_NET_WRITE_ALL_H_

#include <string_view>

namespace quorix::net {

/// Writes all of `text` to `fd`; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text);

}  // namespace quorix::net

#endif  // QUORIX_BASE_NET_WRITE_ALL_H_
