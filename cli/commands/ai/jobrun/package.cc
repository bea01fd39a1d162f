#include "cli/commands/ai/jobrun/package.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <utility>

#include "base/fs/path_error.h"
#include "base/fs/transient_files.h"
#include "base/net/write_all.h"
#include "base/text.h"
#include "cli/commands/ai/display/human_bytes.h"
#include "cli/commands/ai/jobrun/package_steps.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using quorix::fs::ErrnoText;

Error InternalWrap(std::string_view what, int err) {
  return errors::NewInternalError(Error(fmt::format("{}: {}", what, ErrnoText(err))));
}

// A temporary file of the package and its registration for removal.
struct TemporaryFile {
  std::string path;
  quorix::fs::TransientFile registered;
};

// Twelve random hexadecimal digits: a name no other process picks by chance.
std::string RandomPart() {
  uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    random = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  return fmt::format("{:012x}", random & 0xffffffffffffULL);
}

// Creates an owner-only file `<dir>/<prefix><random><suffix>`, registered for removal before
// it exists (so that no ending signal finds it unregistered), writes `data` and closes it.
// `what` names it in errors ("tarball", "runner"); a failed write or close removes the file.
Result<TemporaryFile> WriteTemporary(const std::string& dir, std::string_view prefix,
                                     std::string_view suffix, std::string_view data,
                                     std::string_view what) {
  std::string path;
  std::optional<quorix::fs::TransientFile> registered;
  int fd = -1;
  // A clash of random names is all but impossible; a few tries settle it.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    path = fmt::format("{}/{}{}{}", dir, prefix, RandomPart(), suffix);
    registered.emplace(path);
    do {
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    registered.reset();
    return Fail(InternalWrap(fmt::format("create {} temp file", what), err));
  }
  TemporaryFile file{path, std::move(*registered)};
  if (const int err = net::WriteAll(fd, data); err != 0) {
    close(fd);
    unlink(path.c_str());
    return Fail(InternalWrap(fmt::format("write {}", what), err));
  }
  if (close(fd) != 0) {
    const int err = errno;
    unlink(path.c_str());
    return Fail(InternalWrap(fmt::format("close {}", what), err));
  }
  return file;
}

// "'" + text + "'" for sh, each "'" written as '\''.
std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

}  // namespace

RunPackage::RunPackage(RunPackage&& other) noexcept
    : injects(std::move(other.injects)),
      container_command(std::move(other.container_command)),
      entry(std::move(other.entry)),
      files(std::move(other.files)),
      compressed_bytes(std::exchange(other.compressed_bytes, 0)),
      warnings(std::move(other.warnings)),
      temporary_files_(std::exchange(other.temporary_files_, {})),
      registered_(std::exchange(other.registered_, {})) {}

RunPackage& RunPackage::operator=(RunPackage&& other) noexcept {
  if (this != &other) {
    injects = std::move(other.injects);
    container_command = std::move(other.container_command);
    entry = std::move(other.entry);
    files = std::move(other.files);
    compressed_bytes = std::exchange(other.compressed_bytes, 0);
    warnings = std::move(other.warnings);
    temporary_files_ = std::exchange(other.temporary_files_, {});
    registered_ = std::exchange(other.registered_, {});
  }
  return *this;
}

void RunPackage::Cleanup() {
  // Failures to remove are ignored: there is nothing left to do about them.
  for (const std::string& path : temporary_files_) unlink(path.c_str());
  temporary_files_.clear();
  registered_.clear();
}

std::string PackageTempDir(const std::string& configured, const Environment& env) {
  std::string dir = configured;
  if (dir.empty()) dir = env.Value("TMPDIR");
  // The injected-file text "LOCAL:CONTAINER" ends the local path at its first colon.
  if (dir.empty() || dir.find(':') != std::string::npos) dir = "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string RunnerScript(const std::string& entry, const std::string& app_dir) {
  const std::string archive = app_dir + "/" + kPackageArchiveName;
  return fmt::format(
      "#!/bin/sh\n"
      "set -e\n"
      "python3 - <<'PY'\n"
      "import tarfile\n"
      "t = tarfile.open('{archive}')\n"
      "try:\n"
      "    t.extractall('{dir}', filter='data')\n"
      "except TypeError:\n"
      "    t.extractall('{dir}')\n"
      "PY\n"
      "rm -f {archive} 2>/dev/null || true\n"
      "cd {dir}\n"
      "if [ -f requirements.txt ]; then\n"
      "  echo '[quorix-run] pip install -r requirements.txt ...' >&2\n"
      "  pip install --no-cache-dir -r requirements.txt 1>&2\n"
      "  echo '[quorix-run] deps installed' >&2\n"
      "fi\n"
      "set +e\n"
      "python3 {entry} \"$@\"\n"
      "status=$?\n"
      "set -e\n"
      "sync || true\n"
      "exit $status\n",
      fmt::arg("archive", archive), fmt::arg("dir", app_dir),
      fmt::arg("entry", SingleQuoted(entry)));
}

std::string LargestFilesHint(const std::vector<PackedFile>& files, size_t n) {
  if (files.empty()) return "";
  std::vector<PackedFile> sorted = files;
  std::sort(sorted.begin(), sorted.end(), [](const PackedFile& a, const PackedFile& b) {
    if (a.size != b.size) return a.size > b.size;
    return a.rel < b.rel;
  });
  if (sorted.size() > n) sorted.resize(n);
  std::string out = "\n\nLargest files:";
  for (const PackedFile& file : sorted) {
    out += fmt::format("\n  {:>8}  {}", HumanBytes(file.size), file.rel);
  }
  return out;
}

Status PackageScript(const std::string& root, const std::string& entry, RunPackage* out,
                     const PackageSettings& settings) {
  *out = RunPackage();
  auto matcher = LoadIgnoreFile(root);
  if (!matcher) return Fail(matcher.error());
  // Handed back on every failure from here on too: a "!" line may be why the entry is missing.
  out->warnings = matcher->warnings;
  auto listed = CollectContext(root, *matcher, settings.raw_limit);
  if (!listed) return Fail(listed.error());

  std::vector<PackedFile> files;
  files.reserve(listed->size());
  for (const ListedFile& file : *listed) files.push_back(file.file);
  if (std::none_of(files.begin(), files.end(),
                   [&](const PackedFile& f) { return f.rel == entry; })) {
    return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
        "the entry script {} is not included in the packaged context; choose an entry under the "
        "packaged root that is not excluded by an ignore rule",
        Quote(entry)))));
  }

  auto archive = BuildTarGz(root, *listed);
  if (!archive) return Fail(archive.error());
  const auto compressed = static_cast<int64_t>(archive->size());
  if (compressed > settings.compressed_limit) {
    // Nothing is written: the listing of --show-context needs only these.
    out->files = std::move(files);
    out->compressed_bytes = compressed;
    return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
        "packaged code is {} gzip, over the {} limit for beta.{}\nTrim it with a {}, move data to "
        "a --volume, or bake it into --image; see the full list with --show-context",
        HumanBytes(compressed), HumanBytes(settings.compressed_limit),
        LargestFilesHint(out->files, 5), kIgnoreFileName))));
  }

  const std::string dir = PackageTempDir(settings.temp_dir, settings.env);
  auto archive_file = WriteTemporary(dir, "quorix-code-", ".tar.gz", *archive, "tarball");
  if (!archive_file) return Fail(archive_file.error());
  auto runner_file = WriteTemporary(dir, "quorix-run-", ".sh", RunnerScript(entry), "runner");
  if (!runner_file) {
    unlink(archive_file->path.c_str());
    return Fail(runner_file.error());
  }

  out->injects = {fmt::format("{}:{}", archive_file->path, kPackageArchiveContainerPath),
                  fmt::format("{}:{}", runner_file->path, kPackageRunnerContainerPath)};
  out->files = std::move(files);
  out->compressed_bytes = compressed;
  out->temporary_files_ = {archive_file->path, runner_file->path};
  out->registered_.push_back(std::move(archive_file->registered));
  out->registered_.push_back(std::move(runner_file->registered));
  return Ok();
}

}  // namespace quorix::cli::ai
