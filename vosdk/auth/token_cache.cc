#include "vosdk/auth/token_cache.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>

#include "base/text.h"
#include "vosdk/auth/token.h"
#include "vosdk/config/fileutil/file_io.h"
#include "vosdk/config/fileutil/file_lock.h"
#include "vosdk/config/fileutil/yaml_writer.h"
#include "vosdk/config/paths/paths.h"

namespace vosdk::auth {
namespace {

namespace fileutil = config::fileutil;
using quorix::Error;
using quorix::Result;
using quorix::Status;

// The document: `tokens` mapping names to token records; nothing else is kept.
Result<std::map<std::string, BearerToken>> ParseContents(const std::string& text) {
  std::map<std::string, BearerToken> entries;
  YAML::Node doc;
  try {
    doc = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    return quorix::Fail(
        fmt::format("yaml: line {}, column {}: {}", e.mark.line + 1, e.mark.column + 1, e.msg));
  }
  try {
    if (doc.IsNull()) return entries;
    if (!doc.IsMap())
      return quorix::Fail(fmt::format("yaml: line {}: cannot decode the cache from a non-mapping",
                                      doc.Mark().line + 1));
    const YAML::Node tokens = doc["tokens"];
    if (!tokens || tokens.IsNull()) return entries;
    if (!tokens.IsMap())
      return quorix::Fail(
          fmt::format("yaml: line {}: tokens: not a mapping", tokens.Mark().line + 1));
    for (const auto& entry : tokens) {
      if (!entry.first.IsScalar())
        return quorix::Fail(fmt::format("yaml: line {}: a token name is not a string",
                                        entry.first.Mark().line + 1));
      Result<BearerToken> token = ReadTokenYaml(entry.second);
      if (!token) return quorix::Fail(token.error());
      entries[entry.first.Scalar()] = std::move(*token);
    }
  } catch (const std::exception& e) {
    return quorix::Fail(fmt::format("yaml: {}", e.what()));
  }
  return entries;
}

std::string RenderContents(const std::map<std::string, BearerToken>& entries) {
  fileutil::YamlWriter w;
  w.BeginMap("tokens");
  for (const auto& [name, token] : entries) WriteTokenYaml(w, name, token);
  w.EndMap();
  return w.Text();
}

}  // namespace

// The exclusive lock on the lock file, held while the object lives.
class TokenCache::Lock {
 public:
  static Result<Lock> Take(const std::string& path) {
    Result<fileutil::FileLock> lock = fileutil::FileLock::Acquire(path);
    if (!lock) return quorix::Fail(Error::Wrap("lock cache file", lock.error()));
    return Lock(std::move(*lock));
  }
  // "unlock cache file: …" on failure.
  Status Release() {
    if (Status s = lock_.Release(); !s)
      return quorix::Fail(Error::Wrap("unlock cache file", s.error()));
    return quorix::Ok();
  }

 private:
  explicit Lock(fileutil::FileLock lock) : lock_(std::move(lock)) {}
  fileutil::FileLock lock_;
};

Result<std::string> GetDefaultCacheFileName() {
  Result<std::string> home = config::paths::UserHomeDir();
  if (!home) return home;
  return config::paths::JoinPath(config::paths::JoinPath(*home, config::paths::kConfigDirName),
                                 kCredentialsFileName);
}

TokenCache::TokenCache(std::string file_name, quorix::log::Logger logger, Clock clock)
    : file_name_(std::move(file_name)), clock_(std::move(clock)) {
  SetLogger(std::move(logger));
}

void TokenCache::SetLogger(quorix::log::Logger logger) {
  std::lock_guard lock(mu_);
  logger_ = logger.With({{"name", "token_cache"}, {"file_name", file_name_}});
}

template <typename F>
auto TokenCache::Locked(F&& body) -> decltype(body()) {
  Result<Lock> lock = Lock::Take(LockFileName());
  if (!lock) return quorix::Fail(lock.error());
  auto result = body();
  Status released = lock->Release();
  if (released) return result;
  if (result) return quorix::Fail(released.error());
  return quorix::Fail(Error::Join({result.error(), released.error()}));
}

Result<bool> TokenCache::DirectoryExists() const {
  const std::string dir = fileutil::DirName(file_name_);
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return quorix::Fail(
      Error::Wrap("stat cache file directory", fileutil::PathError("stat", dir, errno)));
}

Result<std::optional<TokenCache::Entries>> TokenCache::LoadLocked() {
  Result<std::string> text = fileutil::ReadWholeFile(file_name_);
  if (!text) {
    if (fileutil::IsNotExist(text.error())) {
      logger_.Debug("cache file does not exist, returning empty cache");
      return std::optional<Entries>();
    }
    return quorix::Fail(
        Error::Wrap(fmt::format("read {}", quorix::Quote(file_name_)), text.error()));
  }
  // The cache holds secrets: a file that others can read is made private again.
  struct stat st;
  if (::stat(file_name_.c_str(), &st) == 0 && (st.st_mode & 077) != 0 &&
      ::chmod(file_name_.c_str(), 0600) != 0) {
    logger_.Warn("cannot make cache file private", {{"error", fileutil::ErrnoText(errno)}});
  }
  Result<Entries> entries = ParseContents(*text);
  if (entries) return std::optional<Entries>(std::move(*entries));
  logger_.Warn("failed to unmarshal cache file, purging cache", {{"error", entries.error()}});
  if (::unlink(file_name_.c_str()) != 0 && errno != ENOENT) {
    return quorix::Fail(Error::Wrap(fmt::format("remove {}", quorix::Quote(file_name_)),
                                    fileutil::PathError("remove", file_name_, errno)));
  }
  logger_.Debug("cache file purged due to unmarshal error");
  return std::optional<Entries>();
}

Status TokenCache::SaveLocked(Entries& entries) {
  const TimePoint now = clock_();
  for (auto it = entries.begin(); it != entries.end();) {
    if (IsEmpty(it->second) || IsExpired(it->second, now)) {
      logger_.Debug("removing expired or empty token from cache",
                    {{"token_name", it->first}, {"token", TokenString(it->second, now)}});
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  if (Status s = fileutil::WriteFileAtomic(file_name_, RenderContents(entries), 0600); !s) {
    return quorix::Fail(
        Error::Wrap(fmt::format("write to {}", quorix::Quote(file_name_)), s.error()));
  }
  return quorix::Ok();
}

Result<BearerToken> TokenCache::Get(const conn::CallContext&, std::string_view name) {
  std::lock_guard guard(mu_);
  const std::string key(name);
  Result<bool> dir = DirectoryExists();
  if (!dir) return quorix::Fail(dir.error());
  if (!*dir) {
    logger_.Debug("cache file directory does not exist, returning empty token",
                  {{"token_name", key}});
    return BearerToken{};
  }
  return Locked([&]() -> Result<BearerToken> {
    Result<std::optional<Entries>> loaded = LoadLocked();
    if (!loaded) return quorix::Fail(Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("cache file is empty or does not exist, returning empty token",
                    {{"token_name", key}});
      return BearerToken{};
    }
    auto it = (*loaded)->find(key);
    if (it == (*loaded)->end()) {
      logger_.Debug("token not found in cache", {{"token_name", key}});
      return BearerToken{};
    }
    logger_.Debug("token retrieved from cache",
                  {{"token_name", key}, {"token", TokenString(it->second, clock_())}});
    return it->second;
  });
}

Status TokenCache::Set(const conn::CallContext& ctx, std::string_view name,
                       const BearerToken& token) {
  const std::string key(name);
  if (IsEmpty(token)) {
    {
      std::lock_guard guard(mu_);
      logger_.Debug("attempt to set an empty token, removing it from cache", {{"token_name", key}});
    }
    return Remove(ctx, name);
  }
  std::lock_guard guard(mu_);
  if (Status s = fileutil::MakeDirs(fileutil::DirName(file_name_), 0750); !s) {
    return quorix::Fail(Error::Wrap("create cache file directory", s.error()));
  }
  return Locked([&]() -> Status {
    Result<std::optional<Entries>> loaded = LoadLocked();
    if (!loaded) return quorix::Fail(Error::Wrap("load cache", loaded.error()));
    Entries entries = loaded->value_or(Entries{});
    entries[key] = token;
    if (Status s = SaveLocked(entries); !s)
      return quorix::Fail(Error::Wrap("save cache", s.error()));
    logger_.Debug("token set in cache",
                  {{"token_name", key}, {"token", TokenString(token, clock_())}});
    return quorix::Ok();
  });
}

Status TokenCache::Remove(const conn::CallContext&, std::string_view name) {
  std::lock_guard guard(mu_);
  const std::string key(name);
  Result<bool> dir = DirectoryExists();
  if (!dir) return quorix::Fail(dir.error());
  if (!*dir) {
    logger_.Debug("cache file directory does not exist, nothing to remove", {{"token_name", key}});
    return quorix::Ok();
  }
  return Locked([&]() -> Status {
    Result<std::optional<Entries>> loaded = LoadLocked();
    if (!loaded) return quorix::Fail(Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("no tokens in cache or token not found, nothing to remove",
                    {{"token_name", key}});
      return quorix::Ok();
    }
    Entries& entries = **loaded;
    if (auto it = entries.find(key); it != entries.end()) {
      logger_.Debug("removing token from cache",
                    {{"token_name", key}, {"token", TokenString(it->second, clock_())}});
      entries.erase(it);
    } else {
      logger_.Debug("no tokens in cache or token not found, nothing to remove",
                    {{"token_name", key}});
    }
    if (Status s = SaveLocked(entries); !s)
      return quorix::Fail(Error::Wrap("save cache", s.error()));
    logger_.Debug("token removed from cache", {{"token_name", key}});
    return quorix::Ok();
  });
}

Status TokenCache::RemoveIfEqual(const conn::CallContext&, std::string_view name,
                                 const BearerToken& token) {
  std::lock_guard guard(mu_);
  const std::string key(name);
  const TimePoint now = clock_();
  Result<bool> dir = DirectoryExists();
  if (!dir) return quorix::Fail(dir.error());
  if (!*dir) {
    logger_.Debug("cache file directory does not exist, nothing to remove",
                  {{"token_name", key}, {"token", TokenString(token, now)}});
    return quorix::Ok();
  }
  return Locked([&]() -> Status {
    Result<std::optional<Entries>> loaded = LoadLocked();
    if (!loaded) return quorix::Fail(Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("cache file is empty or does not exist, nothing to remove",
                    {{"token_name", key}, {"token", TokenString(token, now)}});
      return quorix::Ok();
    }
    Entries& entries = **loaded;
    auto it = entries.find(key);
    if (it == entries.end()) {
      logger_.Debug("token not found in cache, nothing to remove",
                    {{"token_name", key}, {"token", TokenString(token, now)}});
    } else if (EqualToTheSecond(it->second, token)) {
      logger_.Debug("removing token from cache as it is equal to the provided one",
                    {{"token_name", key}, {"token", TokenString(token, now)}});
      entries.erase(it);
    } else {
      logger_.Debug("token not removed from cache as it is not equal to the provided one",
                    {{"token_name", key},
                     {"existing_token", TokenString(it->second, now)},
                     {"provided_token", TokenString(token, now)}});
    }
    if (Status s = SaveLocked(entries); !s)
      return quorix::Fail(Error::Wrap("save cache", s.error()));
    logger_.Debug("token removed from cache", {{"token_name", key}});
    return quorix::Ok();
  });
}

}  // namespace vosdk::auth
