#include "vosdk/auth/token_cache.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/dirs.h"
#include "base/fs/path_error.h"
#include "base/fs/paths.h"
#include "base/fs/rewrite_file.h"
#include "base/text.h"
#include "base/yaml/mapping_writer.h"
#include "base/yaml/strict_check.h"
#include "vosdk/auth/token.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth {
namespace {

using quorix::Result;
using quorix::Status;

// The document: `tokens` mapping names to token records; nothing else is kept. A text that
// YAML refuses (a token name given twice), a merge key and a tagged value (a !!binary
// token is its base64, which would be sent as the token) cannot be parsed: the cache is
// purged.
Result<std::map<std::string, BearerToken>> ParseContents(const std::string& text) {
  using quorix::yaml::Node;
  std::map<std::string, BearerToken> entries;
  Result<quorix::yaml::Document> doc =
      quorix::yaml::ReadStrictly(text, {.refuse_merge_keys = true, .refuse_tags = true});
  if (!doc) return quorix::Fail("yaml: " + doc.error().Message());
  const Node* root = doc->root();
  if (root == nullptr || root->IsNull()) return entries;
  if (root->kind != Node::Kind::kMapping)
    return quorix::Fail(
        fmt::format("yaml: line {}: cannot decode the cache from a non-mapping", root->line));
  const Node* tokens = root->Find("tokens");
  if (tokens == nullptr || tokens->IsNull()) return entries;
  if (tokens->kind != Node::Kind::kMapping)
    return quorix::Fail(fmt::format("yaml: line {}: tokens: not a mapping", tokens->line));
  for (size_t i = 0; i + 1 < tokens->items.size(); i += 2) {
    const Node& name = *tokens->items[i];
    if (name.kind != Node::Kind::kScalar || name.IsNull())
      return quorix::Fail(fmt::format("yaml: line {}: a token name is not a string", name.line));
    Result<BearerToken> token = ReadTokenYaml(*tokens->items[i + 1]);
    if (!token) return quorix::Fail(token.error());
    entries[name.value] = std::move(*token);
  }
  return entries;
}

std::string RenderContents(const std::map<std::string, BearerToken>& entries) {
  quorix::yaml::MappingWriter w;
  w.BeginMap("tokens");
  for (const auto& [name, token] : entries) WriteTokenYaml(w, name, token);
  w.EndMap();
  return w.Text();
}

}  // namespace

Result<std::string> GetDefaultCacheFileName() {
  Result<std::string> home = quorix::fs::UserHomeDir(processenv::Variables());
  if (!home) return home;
  return quorix::fs::JoinPath(quorix::fs::JoinPath(*home, quorix::fs::kConfigDirName),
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

Status TokenCache::Rewrite(const quorix::fs::Change& change) {
  const quorix::fs::RewriteOptions options{
      .what = "cache file",
      .kind = quorix::fs::kCredentialsFile,
      .new_mode = 0600,
      .keep_mode = false,  // the cache holds secrets: private after every write
      .make_dirs = std::nullopt,
      .on_error = [this](quorix::fs::RewriteStep step, quorix::Error e) {
        switch (step) {
          case quorix::fs::RewriteStep::kRead:
            return quorix::Error::Wrap(
                "load cache",
                quorix::Error::Wrap(fmt::format("read {}", quorix::Quote(file_name_)), e));
          case quorix::fs::RewriteStep::kWrite:
            return quorix::Error::Wrap(
                "save cache",
                quorix::Error::Wrap(fmt::format("write to {}", quorix::Quote(file_name_)), e));
          case quorix::fs::RewriteStep::kMakeDirs:
          case quorix::fs::RewriteStep::kLock:
          case quorix::fs::RewriteStep::kUnlock:
            break;
        }
        return e;
      }};
  // A cache: what a write cut short left is signed in for again, never an error.
  return quorix::fs::RewriteCacheFile(file_name_, change, options, [this](const std::string& copy) {
    logger_.Debug("dropping cache file left by an interrupted write", {{"copy", copy}});
  });
}

Result<bool> TokenCache::DirectoryExists() const {
  const std::string dir = quorix::fs::DirName(file_name_);
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return quorix::Fail(
      quorix::Error::Wrap("stat cache file directory", quorix::fs::PathError("stat", dir, errno)));
}

Result<std::optional<TokenCache::Entries>> TokenCache::Load(
    const std::optional<std::string>& text) {
  if (!text) {
    logger_.Debug("cache file does not exist, returning empty cache");
    return std::optional<Entries>();
  }
  // The cache holds secrets: a file that others can read is made private again.
  struct stat st;
  if (::stat(file_name_.c_str(), &st) == 0 && (st.st_mode & 077) != 0 &&
      ::chmod(file_name_.c_str(), 0600) != 0) {
    logger_.Warn("cannot make cache file private", {{"error", quorix::fs::ErrnoText(errno)}});
  }
  Result<Entries> entries = ParseContents(*text);
  if (entries) return std::optional<Entries>(std::move(*entries));
  logger_.Warn("failed to unmarshal cache file, purging cache", {{"error", entries.error()}});
  // Through a link, the file it leads to goes and the link stays for the next write.
  if (Status removed = quorix::fs::RemoveFileThroughLinks(file_name_); !removed) {
    return quorix::Fail(
        quorix::Error::Wrap(fmt::format("remove {}", quorix::Quote(file_name_)), removed.error()));
  }
  logger_.Debug("cache file purged due to unmarshal error");
  return std::optional<Entries>();
}

std::string TokenCache::Render(Entries& entries) {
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
  return RenderContents(entries);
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
  BearerToken found;
  Status read = Rewrite([&](const std::optional<std::string>& text) -> Result<Written> {
    Result<std::optional<Entries>> loaded = Load(text);
    if (!loaded) return quorix::Fail(quorix::Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("cache file is empty or does not exist, returning empty token",
                    {{"token_name", key}});
      return Written();
    }
    auto it = (*loaded)->find(key);
    if (it == (*loaded)->end()) {
      logger_.Debug("token not found in cache", {{"token_name", key}});
      return Written();
    }
    logger_.Debug("token retrieved from cache",
                  {{"token_name", key}, {"token", TokenString(it->second, clock_())}});
    found = it->second;
    return Written();
  });
  if (!read) return quorix::Fail(read.error());
  return found;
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
  if (Status s = quorix::fs::MakeDirs(quorix::fs::DirName(file_name_), 0750); !s) {
    return quorix::Fail(quorix::Error::Wrap("create cache file directory", s.error()));
  }
  Status set = Rewrite([&](const std::optional<std::string>& text) -> Result<Written> {
    Result<std::optional<Entries>> loaded = Load(text);
    if (!loaded) return quorix::Fail(quorix::Error::Wrap("load cache", loaded.error()));
    Entries entries = loaded->value_or(Entries{});
    entries[key] = token;
    return Written(Render(entries));
  });
  if (!set) return set;
  logger_.Debug("token set in cache",
                {{"token_name", key}, {"token", TokenString(token, clock_())}});
  return quorix::Ok();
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
  bool saved = false;
  Status removed = Rewrite([&](const std::optional<std::string>& text) -> Result<Written> {
    Result<std::optional<Entries>> loaded = Load(text);
    if (!loaded) return quorix::Fail(quorix::Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("no tokens in cache or token not found, nothing to remove",
                    {{"token_name", key}});
      return Written();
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
    saved = true;
    return Written(Render(entries));
  });
  if (!removed) return removed;
  if (saved) logger_.Debug("token removed from cache", {{"token_name", key}});
  return quorix::Ok();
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
  bool saved = false;
  Status removed = Rewrite([&](const std::optional<std::string>& text) -> Result<Written> {
    Result<std::optional<Entries>> loaded = Load(text);
    if (!loaded) return quorix::Fail(quorix::Error::Wrap("load cache", loaded.error()));
    if (!*loaded) {
      logger_.Debug("cache file is empty or does not exist, nothing to remove",
                    {{"token_name", key}, {"token", TokenString(token, now)}});
      return Written();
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
    saved = true;
    return Written(Render(entries));
  });
  if (!removed) return removed;
  if (saved) logger_.Debug("token removed from cache", {{"token_name", key}});
  return quorix::Ok();
}

}  // namespace vosdk::auth
