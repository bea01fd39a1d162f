#include "base/process_group.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "base/proc_entries.h"

namespace quorix {
namespace {

// The decimal number `text` starts with and where it ends; -1 when it starts with none.
int64_t ParseNumber(const char*& text, const char* end) {
  int64_t n = 0;
  const char* at = text;
  bool negative = false;
  if (at < end && *at == '-') {
    negative = true;
    ++at;
  }
  const char* digits = at;
  while (at < end && *at >= '0' && *at <= '9') n = n * 10 + (*at++ - '0');
  if (at == digits) return -1;
  text = at;
  return negative ? -n : n;
}

// Whether /proc/<name>/stat names a running (not zombie, not dead) member of `pgid`.
bool RunsInGroup(int proc, const char* name, pid_t pgid) {
  // "pid (name) state ppid pgrp ...": the name is at most 16 bytes, yet may hold ")".
  char text[256];
  const long n = ReadProcEntryFile(proc, name, "stat", text, sizeof text);
  if (n <= 0) return false;
  const char* end = text + n;
  const char* paren = nullptr;
  for (const char* c = text; c < end; ++c) {
    if (*c == ')') paren = c;
  }
  if (paren == nullptr || end - paren < 4) return false;
  const char state = paren[2];
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  const char* at = paren + 3;
  if (*at++ != ' ' || ParseNumber(at, end) < 0 || at >= end || *at++ != ' ') return false;
  return ParseNumber(at, end) == pgid;
}

}  // namespace

bool GroupHasRunningMember(pid_t pgid, pid_t besides) {
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return ::kill(-pgid, 0) == 0 || errno == EPERM;
  const bool found = AnyProcEntry(proc, [&](const char* name, long pid) {
    return pid != besides && RunsInGroup(proc, name, pgid);
  });
  ::close(proc);
  return found;
}

}  // namespace quorix
