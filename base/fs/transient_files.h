// Files the client makes for a moment beside a file it rewrites: the lock file while the
// lock is held, the temporary file of an atomic replacement. While one exists it is
// registered here, so that neither stays when the process ends in the middle:
//   - a signal that ends the process (SIGHUP, SIGINT, SIGQUIT, SIGTERM and the others of
//     IsEndingSignal, base/signal_chain.h) at its default action removes them
//     before the process ends by it; a signal the program handles itself, or ignores, is
//     left to its handler;
//   - the program's end (FinishFileWrites, called right before it exits with threads that
//     may still be writing, such as the version check) waits a moment for writes under way
//     and removes what is left; a write that would start after it waits for the exit.
#ifndef QUORIX_BASE_FS_TRANSIENT_FILES_H_
#define QUORIX_BASE_FS_TRANSIENT_FILES_H_

#include <chrono>
#include <string_view>

namespace quorix::fs {

/// Registers `path` for removal while it lives; it does not remove the file itself. A path
/// that does not fit the registry's slots (far longer than any the client makes, or more
/// at once than it ever holds) is not registered.
class TransientFile {
 public:
  explicit TransientFile(std::string_view path);
  ~TransientFile() { Forget(); }
  TransientFile(TransientFile&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TransientFile(const TransientFile&) = delete;
  TransientFile& operator=(const TransientFile&) = delete;
  TransientFile& operator=(TransientFile&&) = delete;

  /// Unregisters the path now (the file is gone, or is no longer the client's to remove).
  void Forget();

 private:
  int slot_ = -1;
};

/// Installs the removal on the termination signals now, where it would otherwise come with
/// the first TransientFile; the handler first ends the children the run waits for
/// (EndWaitedChildrenNow, base/waited_children.h), so that none outlives the process. A handler
/// that the caller installs for one of them afterwards then finds it as the disposition to pass the
/// signal on to, or to restore when it goes: the removal stays in place for the rest of the
/// process.
void WatchEndingSignals();

/// While one lives, the signals that end the process (IsEndingSignal: the quit key's, whose
/// core dump is not worth a torn file, among them) are held, whichever thread of the process
/// they reach: each that arrives meanwhile is acted on, as it would have been, once the last
/// hold goes. For a step that must not be cut short (a write in place, from before its copy
/// is made until it is removed; a lock file's link into place until it is registered). A
/// handler that the program installs over the removal's runs as ever; the removal's own
/// action, and the handler it passes the signal on to, wait.
class EndingSignalHold {
 public:
  EndingSignalHold();
  ~EndingSignalHold();
  EndingSignalHold(const EndingSignalHold&) = delete;
  EndingSignalHold& operator=(const EndingSignalHold&) = delete;
};

/// Removes every file registered now. Async-signal-safe: for a signal handler that ends the
/// process itself, with _exit, instead of by the signal's default action.
void RemoveTransientFilesNow();

/// Marks a stretch in which the client makes or holds such files (a rewrite, from taking
/// its lock to releasing it); stretches nest. One begun after FinishFileWrites began waits
/// for the process to end; one under way goes on until FinishFileWrites has removed what
/// was left, and then makes nothing more.
class FileWriteScope {
 public:
  FileWriteScope();
  ~FileWriteScope();
  FileWriteScope(const FileWriteScope&) = delete;
  FileWriteScope& operator=(const FileWriteScope&) = delete;
};

/// Waits up to `limit` for the stretches under way to end, then removes every file still
/// registered. From then on nothing more is made (see FileWriteScope); the caller exits.
void FinishFileWrites(std::chrono::milliseconds limit);

/// Whether FinishFileWrites has removed what was left: a lock still held is then no longer
/// at its path, which may already name another process's lock file.
bool FileWritesFinished();

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_TRANSIENT_FILES_H_
