#include "base/fs/rewrite_file.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "base/fs/content_lock.h"
#include "base/fs/dirs.h"
#include "base/fs/file_lock.h"
#include "base/fs/left_copy.h"
#include "base/fs/lock_wait.h"
#include "base/fs/path_error.h"
#include "base/fs/save.h"
#include "base/fs/temporary_names.h"
#include "base/fs/transient_files.h"
#include "base/fs/whole_read.h"
#include "base/fs/write_access.h"
#include "base/fs/write_target.h"
#include "base/quote.h"

namespace quorix::fs {

using quorix::Error;
using quorix::Result;
using quorix::Status;

namespace {

// The lock file of the file `path` leads to, beside it.
std::string LockFileOf(const std::string& path) { return LockFileName(WriteTarget(path)); }

// The lock of the file `path` leads to when it is taken, waited for through `wait`, with
// that file's writers in `writers` (its path the target's); a link that was pointed
// elsewhere meanwhile makes it start again on its new target.
Result<FileLock> LockOf(const std::string& path, LockWait& wait,
                        std::optional<FileWriters>& writers) {
  for (;;) {
    struct stat found;
    const std::string target = WriteTarget(path, found);
    const std::string lock_file = LockFileName(target);
    // Who may write it, as the link's resolution found it.
    writers.emplace(target, found);
    Result<FileLock> lock = FileLock::AcquireFor(lock_file, *writers, wait, [&] {
      SayWhileWaiting(fmt::format("Warning: waiting for another quorix write of {} to finish\n",
                                  EscapeControlsInLine(target)));
    });
    if (!lock || LockFileOf(path) == lock_file) return lock;
  }
}

}  // namespace

namespace {

using DroppedCopy = std::function<void(const std::string& copy)>;

Status Rewrite(const std::string& path, const Change& change, const RewriteOptions& options,
               const DroppedCopy& on_dropped_copy,
               std::optional<std::chrono::milliseconds> patience) {
  auto told = [&](RewriteStep step, Error e) {
    return options.on_error ? options.on_error(step, std::move(e)) : std::move(e);
  };
  // Before anything is made: a lock or a temporary file beside a device or a FIFO, and a
  // read of one, are what the check is for.
  if (Status fits = CheckFileFits(path, options.kind); !fits) {
    return quorix::Fail(told(RewriteStep::kRead, fits.error()));
  }
  if (options.make_dirs) {
    if (Status made = MakeDirs(DirName(path), *options.make_dirs); !made) {
      return quorix::Fail(told(RewriteStep::kMakeDirs, made.error()));
    }
  }
  // One wait for every lock of the file and its in-place mark, each held by another
  // process (a writer, a reader, anyone who may read the file), none for good.
  LockWait wait(patience ? WaitPatience{.patience = *patience} : WaitPatience{});
  const FileWriteScope scope;
  // Who may write the file: one answer for its lock, the names its writers left beside it
  // and the copies a write cut short left.
  std::optional<FileWriters> writers;
  Result<FileLock> lock = LockOf(path, wait, writers);
  if (!lock) {
    return quorix::Fail(
        told(RewriteStep::kLock, Error::Wrap("lock " + options.what, lock.error())));
  }

  // The lock of the file itself too: a writer that reached it by another name (a hard
  // link) took another lock file.
  std::optional<ContentLock> content;
  if (Result<ContentLock> taken = ContentLock::Exclusive(writers->path(), wait); taken) {
    content.emplace(std::move(*taken));
  } else {
    (void)lock->Release();
    return quorix::Fail(
        told(RewriteStep::kLock, Error::Wrap("lock " + options.what, taken.error())));
  }

  auto apply = [&]() -> Status {
    // A file that a write cut short may have torn is no ground for a change; a cache goes
    // with the copy, as if there were none. One read of the folder, under the locks, finds
    // the temporary names of the lock file and of the file that writers which are gone
    // left (removed whoever of the file's writers left them), then the copies.
    Status left =
        CheckInterruptedWrites(*writers, {LeftTemporaryFiles(lock->path(), &*writers),
                                          LeftTemporaryFiles(writers->path(), &*writers)});
    // Whether the file the content lock holds is still the one to read and save.
    bool locked_file = content->held();
    for (; !left; left = CheckInterruptedWrites(*writers)) {
      const auto* cut = left.error().As<InterruptedWriteError>();
      if (!on_dropped_copy || cut == nullptr) {
        return quorix::Fail(told(RewriteStep::kRead, left.error()));
      }
      on_dropped_copy(cut->copy);
      if (::unlink(cut->copy.c_str()) != 0 && errno != ENOENT) {
        return quorix::Fail(told(RewriteStep::kRead, PathError("remove", cut->copy, errno)));
      }
      if (Status removed = RemoveFileThroughLinks(path); !removed) {
        return quorix::Fail(told(RewriteStep::kRead, removed.error()));
      }
      locked_file = false;
      const std::string target = writers->path();
      writers.emplace(target);
    }
    // Read through the content lock's descriptor, the file the locks hold, opened once.
    std::optional<std::string> current;
    if (Result<std::string> text =
            locked_file ? ReadWholeOpenFile(content->fd(), content->found(), path, options.kind)
                        : ReadWholeFile(path, options.kind);
        text) {
      current = std::move(*text);
    } else if (!IsNotExist(text.error())) {
      return quorix::Fail(told(RewriteStep::kRead, text.error()));
    }
    Result<std::optional<std::string>> next = change(current);
    if (!next) return quorix::Fail(next.error());
    if (!*next) return quorix::Ok();
    SaveOptions save = options.save;
    // The mode of the file at the save, not at the read: the change may have removed it.
    save.keep_mode = options.keep_mode;
    // Its writers' left names already looked at, under the locks.
    save.checked_writers = &*writers;
    if (locked_file) {
      save.held = {.fd = content->fd(), .writable = content->writable(), .found = content->found()};
    }
    if (Status written = WriteFileAtomic(path, **next, options.new_mode, wait, save); !written) {
      return quorix::Fail(told(RewriteStep::kWrite, written.error()));
    }
    return quorix::Ok();
  };
  Status result = apply();
  content.reset();  // let go before the name's lock

  Status released = lock->Release();
  if (released) return result;
  Error unlock =
      told(RewriteStep::kUnlock, Error::Wrap("unlock " + options.what, released.error()));
  if (result) return quorix::Fail(std::move(unlock));
  return quorix::Fail(Error::Join({result.error(), std::move(unlock)}));
}

}  // namespace

Status RewriteFile(const std::string& path, const Change& change, const RewriteOptions& options) {
  return Rewrite(path, change, options, nullptr, std::nullopt);
}

Status RewriteCacheFile(const std::string& path, const Change& change,
                        const RewriteOptions& options, const DroppedCopy& on_dropped_copy,
                        std::chrono::milliseconds patience) {
  return Rewrite(path, change, options, on_dropped_copy, patience);
}

Status RemoveFileThroughLinks(const std::string& path) {
  const std::string target = WriteTarget(path);
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    return quorix::Fail(PathError("remove", target, errno));
  }
  return quorix::Ok();
}

}  // namespace quorix::fs
