#include "cli/app/selfupdate/update.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/environment.h"
#include "base/fs/dirs.h"
#include "base/fs/path_error.h"
#include "base/fs/paths.h"
#include "base/net/write_all.h"
#include "base/text.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/feedback/feedback.h"
#include "cli/app/updatecheck/release.h"
#include "cli/app/version/version.h"
#include "cli/core/run_record.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/terminal/interactive/spinner.h"

namespace quorix::cli::selfupdate {
namespace {

using updatecheck::CheckEnv;

constexpr auto kDownloadTimeout = std::chrono::seconds(300);
// What one read of the download's body takes at most.
constexpr size_t kDownloadBufferBytes = 256 * 1024;
// A published digest: 64 hex digits, perhaps a file name; a longer text is cut here.
constexpr size_t kMaxDigestBytes = 4096;

// The private download directory, removed with everything in it when it goes.
class TempDir {
 public:
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { Remove(); }
  std::string path;
  std::optional<Error> Remove() {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    path.clear();
    if (ec) return Error("remove temporary directory: " + ec.message());
    return std::nullopt;
  }
};

Error JoinOptional(Error first, std::optional<Error> second) {
  if (!second) return first;
  return Error::Join({std::move(first), std::move(*second)});
}

std::string TempRoot(const Environment& env) {
  const std::string tmp = env.Value("TMPDIR");
  return tmp.empty() ? "/tmp" : tmp;
}

std::string BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Status CreateTemporaryFile(const log::Logger& logger, const Environment& env, TempDir& dir,
                           std::string* file) {
  logger.Info("creating temporary directory");
  std::string pattern = quorix::fs::JoinPath(TempRoot(env), "quorix-cli-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Fail(
        Error::Wrap("error creating temp dir", quorix::fs::PathError("mkdtemp", pattern, errno)));
  }
  dir.path = pattern;
  logger.Info("temporary directory created", {{"dir", dir.path}});
  *file = dir.path + "/quorix";
  logger.Info("creating temporary file", {{"file", *file}});
  UniqueFd fd(::open(file->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    Error open = quorix::fs::PathError("open", *file, errno);
    return Fail(Error::Wrap("error creating temp file", JoinOptional(open, dir.Remove())));
  }
  logger.Info("temporary file created, making it executable", {{"file", *file}});
  if (::fchmod(fd.get(), 0755) != 0) {
    Error mode = quorix::fs::PathError("chmod", *file, errno);
    return Fail(Error::Wrap("error grant executable permissions for temp file",
                            JoinOptional(mode, dir.Remove())));
  }
  return Ok();
}

std::string UserAgent(const log::Logger& logger) {
  version::VersionText ua = version::UserAgent();
  if (ua.error) logger.Debug("build user agent", {{"error", *ua.error}});
  return ua.text;
}

std::shared_ptr<vosdk::http::Client> ClientOf(const UpdateEnv& env) {
  return env.check.client ? env.check.client : updatecheck::ReleaseClient(env.check.vars);
}

Status WriteAll(int fd, std::string_view data) {
  if (int err = net::WriteAll(fd, data); err != 0) return Fail(Error(quorix::fs::ErrnoText(err)));
  return Ok();
}

// The SHA-256 of what passes through it.
class Sha256 {
 public:
  Sha256() : md_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    ok_ = md_ && EVP_DigestInit_ex(md_.get(), EVP_sha256(), nullptr) == 1;
  }
  void Update(std::string_view data) {
    ok_ = ok_ && EVP_DigestUpdate(md_.get(), data.data(), data.size()) == 1;
  }
  Result<std::string> HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ok_ || EVP_DigestFinal_ex(md_.get(), digest, &len) != 1) return Fail("sha256 failed");
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md_;
  bool ok_ = false;
};

// Copies the body into `fd` a buffer at a time, the digest taken on the way, so the
// download's memory stays the same whatever its size.
Result<std::string> SaveBody(vosdk::http::Body& body, int fd) {
  Sha256 sha;
  std::unique_ptr<char[]> buffer(new char[kDownloadBufferBytes]);
  for (;;) {
    Result<size_t> n = body.Read(buffer.get(), kDownloadBufferBytes);
    if (!n) return Fail(n.error());
    if (*n == 0) break;
    const std::string_view chunk(buffer.get(), *n);
    sha.Update(chunk);
    if (Status w = WriteAll(fd, chunk); !w) return Fail(w.error());
  }
  return sha.HexDigest();
}

// Downloads `url` into `file`; returns the SHA-256 of what was written.
Result<std::string> DownloadFile(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                 std::ostream& out, const std::string& file, const std::string& url,
                                 const UpdateEnv& env) {
  logger.Debug("making request for a stable binary", {{"url", url}});
  // Headers, body and every redirection within the one limit.
  auto [bounded, cancel] = ctx.WithTimeout(kDownloadTimeout);
  vosdk::http::Request request;
  request.url = url;
  request.headers.emplace_back("User-Agent", UserAgent(logger));

  auto stop = interactive::StartSpinner(
      RunRecordOf(ctx), {interactive::WithSpinnerWriter(out),
                         interactive::WithSpinnerSuffix(" downloading latest version")});
  struct StopSpinner {
    std::function<void()>& fn;
    ~StopSpinner() { fn(); }
  } stop_spinner{stop};

  auto response = ClientOf(env)->Do(bounded, request);
  if (!response) return Fail(Error::Wrap("error downloading file", response.error()));
  struct CloseBody {
    vosdk::http::Body& body;
    ~CloseBody() { (void)body.Close(); }
  } close_body{*response->body};
  logger.Debug("response status", {{"status", response->status}});
  if (response->status != 200) {
    std::string text = fmt::format(
        "error downloading file: received non-200 status code {}. Url: {}", response->status, url);
    // Enough of the body for the error, and one byte more to tell that it was cut.
    auto body = vosdk::http::ReadAtMost(*response->body, kMaxErrorBodyBytes + 1);
    if (!body) return Fail(std::move(text));
    return Fail(fmt::format("{}. Response body:\n{}", text, BodyForError(*body)));
  }
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0)
    return Fail(Error::Wrap("error saving file", quorix::fs::PathError("open", file, errno)));
  auto digest = SaveBody(*response->body, fd.get());
  if (!digest) return Fail(Error::Wrap("error saving file", digest.error()));
  if (::fsync(fd.get()) != 0 || fd.Close() != 0) {
    return Fail(Error::Wrap("error saving file", Error(quorix::fs::ErrnoText(errno))));
  }
  return digest;
}

Result<std::string> FetchDigest(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                const std::string& url, const UpdateEnv& env) {
  auto [bounded, cancel] = ctx.WithTimeout(std::chrono::seconds(30));
  vosdk::http::Request request;
  request.url = url;
  request.headers.emplace_back("User-Agent", UserAgent(logger));
  auto response = ClientOf(env)->Do(bounded, request);
  if (!response) return Fail(Error::Wrap("fetch published digest", response.error()));
  auto body = vosdk::http::ReadAtMost(*response->body, kMaxDigestBytes);
  (void)response->body->Close();
  if (response->status != 200) {
    return Fail(fmt::format("fetch published digest: received non-200 status code {}. Url: {}",
                            response->status, url));
  }
  if (!body) return Fail(Error::Wrap("fetch published digest", body.error()));
  std::string_view text = *body;
  const size_t end = text.find_first_of(" \t\r\n");
  const std::string digest = AsciiLowered(text.substr(0, end));
  const bool hex =
      digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!hex) return Fail(fmt::format("published digest at {} is not a SHA-256 digest", url));
  return digest;
}

// Compares the digest of the downloaded file with the published one.
Status VerifyDownload(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                      const std::string& got, const std::string& binary_url, const UpdateEnv& env) {
  auto check = [&]() -> Status {
    auto want = FetchDigest(ctx, logger, updatecheck::DigestURL(binary_url), env);
    if (!want) return Fail(want.error());
    if (got != *want) {
      return Fail(fmt::format("SHA-256 digest {} does not match the published {}", got, *want));
    }
    return Ok();
  }();
  if (!check)
    return Fail(Error::Wrap("verification of the downloaded binary failed", check.error()));
  return Ok();
}

Status BackupAndReplaceFile(const log::Logger& logger, const std::string& new_path,
                            const std::string& current_path, const UpdateEnv& env) {
  auto config_dir =
      env.config_dir ? env.config_dir() : quorix::fs::GetAbsoluteDefaultConfigDir(env.check.vars);
  if (!config_dir) return Fail(config_dir.error());
  const std::string backup_dir = quorix::fs::JoinPath(*config_dir, "bin/.backup");
  logger.Info("creating backup directory", {{"dir", backup_dir}});
  if (Status made = quorix::fs::MakeDirs(backup_dir, 0755); !made) return made;
  const std::string backup = backup_dir + "/" + BaseName(current_path);
  logger.Info("creating current binary backup", {{"file", backup}});
  // A copy, not a move: the executable stays in place until the new one replaces it.
  if (Status copied = CopyFileAtomic(current_path, backup); !copied) {
    return Fail(Error::Wrap("unable to create backup", copied.error()));
  }
  logger.Info("replace current binary with a new one", {{"file", current_path}});
  if (Status moved = MoveFileAtomic(new_path, current_path); !moved) {
    return Fail(Error::Wrap("error replacing file", moved.error()));
  }
  return Ok();
}

}  // namespace

std::string BodyForError(std::string_view body) {
  bool cut = false;
  if (body.size() > kMaxErrorBodyBytes) {
    body = Utf8Truncate(body, kMaxErrorBodyBytes);
    cut = true;
  }
  std::string text = textsafe::StripControlSequences(body);
  if (cut) text += "...";
  return text;
}

Status CopyFileAtomic(const std::string& src, const std::string& dst) {
  UniqueFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0)
    return Fail(Error::Wrap("couldn't open src file", quorix::fs::PathError("open", src, errno)));
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Fail(quorix::fs::PathError("stat", src, errno));
  std::string staged = quorix::fs::DirName(dst) + "/.quorix-update-XXXXXX";
  UniqueFd out(::mkostemp(staged.data(), O_CLOEXEC));
  if (out.get() < 0) {
    return Fail(
        Error::Wrap("couldn't open dst file", quorix::fs::PathError("open", staged, errno)));
  }
  auto fail = [&](Error e) -> Status {
    ::unlink(staged.c_str());
    return Fail(std::move(e));
  };
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return fail(
          Error::Wrap("couldn't copy to dst from src", quorix::fs::PathError("read", src, errno)));
    if (n == 0) break;
    if (Status w = WriteAll(out.get(), std::string_view(buf, static_cast<size_t>(n))); !w) {
      return fail(Error::Wrap("couldn't copy to dst from src", w.error()));
    }
  }
  if (::fchmod(out.get(), st.st_mode & 07777) != 0)
    return fail(quorix::fs::PathError("chmod", staged, errno));
  if (::fsync(out.get()) != 0 || out.Close() != 0) {
    return fail(
        Error::Wrap("couldn't close dst file", quorix::fs::PathError("close", staged, errno)));
  }
  if (in.Close() != 0)
    return fail(Error::Wrap("couldn't close src file", quorix::fs::PathError("close", src, errno)));
  if (::rename(staged.c_str(), dst.c_str()) != 0) {
    return fail(Error::Wrap("couldn't open dst file", quorix::fs::PathError("rename", dst, errno)));
  }
  // The rename is durable once the directory is.
  UniqueFd dir(::open(quorix::fs::DirName(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return Ok();
}

Status MoveFileAtomic(const std::string& src, const std::string& dst) {
  if (::rename(src.c_str(), dst.c_str()) == 0) return Ok();
  if (Status copied = CopyFileAtomic(src, dst); !copied) return copied;
  if (::unlink(src.c_str()) != 0) {
    return Fail(
        Error::Wrap("couldn't remove src file", quorix::fs::PathError("remove", src, errno)));
  }
  return Ok();
}

Result<std::string> Update(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                           std::ostream& out, std::ostream& err_out,
                           const std::string& executable_path, bool force, const UpdateEnv& given) {
  auto resolved = updatecheck::ResolvePath(executable_path);
  if (!resolved) return Fail(resolved.error());

  if (auto brew = updatecheck::DetectHomebrew(*resolved, given.check.vars)) {
    if (Status s = updatecheck::UpgradeHomebrew(ctx, *brew, out, err_out); !s) {
      return Fail(Error::Wrap("homebrew update failed", s.error()));
    }
    return std::string("Homebrew update completed");
  }

  UpdateEnv env = given;
  if (!env.check.executable) {
    env.check.executable = [path = *resolved]() -> Result<std::string> { return path; };
  }
  std::optional<Error> version_error;
  const std::string current = updatecheck::CurrentVersion(env.check, &version_error);
  if (version_error) logger.Warn("unable to detect latest version", {{"error", *version_error}});

  auto checked = updatecheck::Check(
      updatecheck::WithOriginCallsite(ctx, std::string(updatecheck::kCallsiteCommand)), logger,
      force, env.check);
  if (!checked) return Fail(Error::Wrap("perform latest version check", checked.error()));
  if (!checked->outdated) return std::string("You are already using the latest version");

  auto base =
      env.check.base_url ? env.check.base_url() : updatecheck::ReleaseBaseURL(env.check.vars);
  Result<std::string> url = base ? updatecheck::BinaryURL(*base, checked->update_to)
                                 : Result<std::string>(Fail(base.error()));
  if (!url) {
    return Fail(
        Error::Wrap("unable to create url for a new version downloading, err", url.error()));
  }

  TempDir dir;
  std::string file;
  if (Status s = CreateTemporaryFile(logger, env.check.vars, dir, &file); !s) {
    return Fail(Error::Wrap("create temporary file, err", s.error()));
  }
  RunIO io = ProcessIO(RunRecordOf(ctx), env.check.vars);
  io.err = &err_out;
  feedback::MaybePrintUntracked(ctx, logger, io);
  auto digest = DownloadFile(ctx, logger, out, file, *url, env);
  if (!digest) return Fail(Error::Wrap("download latest version", digest.error()));
  if (Status s = VerifyDownload(ctx, logger, *digest, *url, env); !s) return Fail(s.error());
  if (Status s = BackupAndReplaceFile(logger, file, *resolved, env); !s) {
    return Fail(Error::Wrap("update version", s.error()));
  }
  return fmt::format("{} has been updated from version {} to {}", BaseName(*resolved), current,
                     checked->update_to);
}

}  // namespace quorix::cli::selfupdate
