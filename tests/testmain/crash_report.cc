#include "tests/testmain/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/testmain/sanitized.h"

namespace quorix::testing {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kMaxFrames = 64;
constexpr size_t kNameBytes = 512;

// Everything the handler reads is set up before it can run: nothing is allocated or looked
// up while a fault is handled.
char program_path[4096];
char addr2line_path[4096];
uintptr_t program_base = 0;  // where the program's own ELF is loaded
uintptr_t program_start = 0, program_end = 0;
std::atomic<bool> reporting{false};
// Two slots, so that a report never reads the slot a test's start is writing.
char running_names[2][kNameBytes];
std::atomic<int> running_slot{-1};
alignas(16) char alternate_stack[64 * 1024];

constexpr size_t kHexBytes = 20;  // "0x", 16 digits, NUL

// `v` as "0x..." in `out`, NUL-terminated.
void FormatHex(uintptr_t v, char (&out)[kHexBytes]) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[v & 0xf];
    v >>= 4;
  } while (v != 0 && n < 16);
  size_t at = 0;
  out[at++] = '0';
  out[at++] = 'x';
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
}

// A line of the report, built without allocating.
class Line {
 public:
  Line& Text(std::string_view s) {
    for (char c : s) Char(c);
    return *this;
  }
  void Char(char c) {
    if (size_ + 1 < sizeof buffer_) buffer_[size_++] = c;
  }
  Line& Decimal(long long v) {
    if (v < 0) {
      Char('-');
      v = -v;
    }
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && n < 24);
    while (n > 0) Char(digits[--n]);
    return *this;
  }
  Line& Hex(uintptr_t v) {
    char text[kHexBytes];
    FormatHex(v, text);
    return Text(text);
  }
  void Write() {
    Char('\n');
    const char* p = buffer_;
    size_t left = size_;
    while (left > 0) {
      const ssize_t n = ::write(STDERR_FILENO, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    size_ = 0;
  }
  const char* Terminated() {
    buffer_[size_ < sizeof buffer_ ? size_ : sizeof buffer_ - 1] = '\0';
    return buffer_;
  }

 private:
  char buffer_[1024];
  size_t size_ = 0;
};

const char* Cause(int sig, int code) {
  if (code <= 0) return nullptr;  // sent, not raised by the fault itself
  switch (sig) {
    case SIGSEGV:
      return code == SEGV_MAPERR ? "address not mapped" : "no access to the address";
    case SIGBUS:
      return code == BUS_ADRALN ? "misaligned address" : "no such physical address";
    case SIGFPE:
      return code == FPE_INTDIV ? "integer divide by zero" : "arithmetic fault";
    case SIGILL:
      return "illegal instruction";
    default:
      return nullptr;
  }
}

// The command line of `pid` as one line, or nothing when it is gone or hidden.
void AppendCommandLine(Line& line, pid_t pid) {
  Line path;
  path.Text("/proc/").Decimal(pid).Text("/cmdline");
  const int fd = ::open(path.Terminated(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[256];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return;
  line.Text(" (");
  // The arguments end in NULs: spaces between them.
  const ssize_t end = text[n - 1] == '\0' ? n - 1 : n;
  for (ssize_t i = 0; i < end; ++i) line.Char(text[i] == '\0' ? ' ' : text[i]);
  line.Text(")");
}

void WriteHeading(int sig, const siginfo_t* info) {
  Line line;
  line.Text("*** ").Text(program_path).Text(" got SIG").Text(sigabbrev_np(sig));
  if (const char* cause = Cause(sig, info->si_code); cause != nullptr) {
    line.Text(" (").Text(cause).Text(" at ").Hex(reinterpret_cast<uintptr_t>(info->si_addr));
    line.Text(")");
  } else if (info->si_code <= 0) {
    line.Text(" sent by pid ").Decimal(info->si_pid);
    if (info->si_pid == ::getpid()) {
      line.Text(" (this process)");
    } else {
      AppendCommandLine(line, info->si_pid);
    }
  }
  line.Text(" on thread ").Decimal(::syscall(SYS_gettid)).Text(" of pid ").Decimal(::getpid());
  line.Write();
  const int slot = running_slot.load(std::memory_order_acquire);
  line.Text("*** test: ").Text(slot < 0 ? "none started" : running_names[slot]);
  line.Write();
}

// Runs addr2line on the frames that lie in the program, its output going to standard error
// beside the raw frames; bounded, so that a report always ends.
void WriteProgramFrames(void* const* frames, int count) {
  if (addr2line_path[0] == '\0') return;
  static char offsets[kMaxFrames][kHexBytes];
  char* argv[kMaxFrames + 8];
  int argc = 0;
  static char arg_c[] = "-C", arg_f[] = "-f", arg_i[] = "-i", arg_p[] = "-p", arg_e[] = "-e";
  argv[argc++] = addr2line_path;
  for (char* a : {arg_c, arg_f, arg_i, arg_p, arg_e}) argv[argc++] = a;
  argv[argc++] = program_path;
  const int first = argc;
  for (int i = 0; i < count; ++i) {
    const auto pc = reinterpret_cast<uintptr_t>(frames[i]);
    if (pc <= program_start || pc > program_end) continue;
    // A return address: the call lies just before it.
    FormatHex(pc - 1 - program_base, offsets[i]);
    argv[argc++] = offsets[i];
  }
  if (argc == first) return;
  argv[argc] = nullptr;
  Line line;
  line.Text("*** the frames in the program, by addr2line:");
  line.Write();
  const pid_t child = ::_Fork();
  if (child < 0) return;
  if (child == 0) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    char* no_env[] = {nullptr};
    ::execve(addr2line_path, argv, no_env);
    ::_exit(127);
  }
  const timespec pause{0, 10 * 1000 * 1000};
  for (int waited = 0; waited < 3000; ++waited) {
    const pid_t r = ::waitpid(child, nullptr, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) return;
    ::nanosleep(&pause, nullptr);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

void OnFault(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  // The first thread reports; another one hit meanwhile waits for the end it brings.
  if (reporting.exchange(true)) {
    for (;;) ::pause();
  }
  WriteHeading(sig, info);
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  Line line;
  line.Text("*** backtrace:");
  line.Write();
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  WriteProgramFrames(frames, count);
  line.Text("*** end of the report");
  line.Write();
  // Ends the process by the same signal: a fault comes back when the handler returns, a
  // sent signal is sent again, delivered once the handler's mask is undone.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  if (info->si_code <= 0 || Cause(sig, info->si_code) == nullptr) ::raise(sig);
  errno = saved_errno;
}

int NoteProgram(dl_phdr_info* info, size_t, void*) {
  // The first object is the program itself.
  program_base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = program_base + ph.p_vaddr;
    const uintptr_t end = start + ph.p_memsz;
    if (program_start == 0 || start < program_start) program_start = start;
    if (end > program_end) program_end = end;
  }
  return 1;
}

void FindAddr2line() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(begin, end - begin) + "/addr2line";
    if (end > begin && candidate.size() < sizeof addr2line_path &&
        ::access(candidate.c_str(), X_OK) == 0) {
      std::memcpy(addr2line_path, candidate.c_str(), candidate.size() + 1);
      return;
    }
    begin = end + 1;
  }
}

class RunningTestListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    NoteRunningTest(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    NoteRunningTest(std::string("none (after ") + test.test_suite_name() + "." + test.name() + ")");
  }
};

}  // namespace

void NoteRunningTest(std::string_view name) {
  const int slot = running_slot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  const size_t n = name.size() < kNameBytes - 1 ? name.size() : kNameBytes - 1;
  std::memcpy(running_names[slot], name.data(), n);
  running_names[slot][n] = '\0';
  running_slot.store(slot, std::memory_order_release);
}

::testing::TestEventListener* NewRunningTestListener() { return new RunningTestListener(); }

void InstallCrashReport() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const ssize_t n = ::readlink("/proc/self/exe", program_path, sizeof program_path - 1);
  program_path[n > 0 ? n : 0] = '\0';
  ::dl_iterate_phdr(&NoteProgram, nullptr);
  FindAddr2line();
  // The unwinder is loaded on the first backtrace, which allocates: not in the handler.
  void* warm[1];
  ::backtrace(warm, 1);
  // Room for the report of a stack overflow on the main thread; a sanitizer's own stack,
  // where it made one, stays.
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
  }
  const bool sanitized = AddressSanitized() || ThreadSanitized();
  for (int sig : kFaultSignals) {
    if (sanitized && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE)) continue;
    struct sigaction previous {};
    if (::sigaction(sig, nullptr, &previous) != 0) continue;
    // Whatever else took the signal first (a sanitizer, say) keeps it.
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace quorix::testing
