// The credentials cache file `~/.quorix/credentials.yaml`, shared by every process of the
// user:
//
//   tokens:
//       federation/fed-1/prod:
//           token: v1.abc.def
//           expires_at: 1797000000
//
// Each operation takes an exclusive advisory lock, reads the whole document, applies one
// change and writes the whole document back (quorix::fs::RewriteFile), so entries that other
// processes wrote meanwhile survive. The lock is held on a separate file beside it,
// `credentials.yaml.lock` (beside the file its links lead to, there only while the lock is
// held), so exclusion holds even while a damaged cache is purged. The lock is waited for as
// long as a reader waits for the configuration (quorix::fs::RewriteCacheFile); past that,
// the operation fails with an error of kind quorix::fs::LockWaitExpired, and the caller goes
// on without the cache. Writes go to a temporary
// file (0600) that is renamed over the cache: a crash never leaves it half-written, and the
// cache is 0600 after every write whatever it was before. A document that cannot be parsed
// is removed (with a warning; through a symbolic link the file it leads to, and the link
// stays), and the operation goes on as if there were none. Every write drops entries that
// are empty or expired.
//
// Calls on one TokenCache are serialised; two TokenCache objects on one path exclude each
// other like two processes.
#ifndef QUORIX_VOSDK_AUTH_TOKEN_CACHE_H_
#define QUORIX_VOSDK_AUTH_TOKEN_CACHE_H_

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/auth/clock.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

/// The name of the cache file in the client's directory.
inline constexpr std::string_view kCredentialsFileName = "credentials.yaml";

/// `<home>/.quorix/credentials.yaml`; the home-directory error unchanged.
quorix::Result<std::string> GetDefaultCacheFileName();

/// See the file comment. The context given to each operation serves only its log records.
class TokenCache {
 public:
  /// A cache of the file at `file_name`; opens nothing.
  TokenCache(std::string file_name, quorix::log::Logger logger, Clock clock = SystemClock());

  /// Sets the logger; records carry `name` = "token_cache" and `file_name`.
  void SetLogger(quorix::log::Logger logger);
  /// The stored token of `name`, expired or not; the empty token when there is none.
  quorix::Result<BearerToken> Get(const conn::CallContext& ctx, std::string_view name);
  /// Stores `token` under `name`; an empty token text removes the entry.
  quorix::Status Set(const conn::CallContext& ctx, std::string_view name, const BearerToken& token);
  /// Removes the entry of `name`.
  quorix::Status Remove(const conn::CallContext& ctx, std::string_view name);
  /// Removes the entry of `name` only when it holds `token` (same text, same expiry to the
  /// second, the precision of the file).
  quorix::Status RemoveIfEqual(const conn::CallContext& ctx, std::string_view name,
                               const BearerToken& token);

  /// The path of the cache file.
  const std::string& file_name() const { return file_name_; }

 private:
  using Entries = std::map<std::string, BearerToken>;
  // What a change writes to the file: none leaves it as it is.
  using Written = std::optional<std::string>;

  // The entries of the file's text (none when there is no file), purging a text that
  // cannot be parsed; called under the lock.
  quorix::Result<std::optional<Entries>> Load(const std::optional<std::string>& text);
  // Drops the empty and expired entries and gives the document of the rest.
  std::string Render(Entries& entries);
  // One change of the file under its lock (quorix::fs::RewriteFile), failures worded as the
  // cache tells them.
  quorix::Status Rewrite(
      const std::function<quorix::Result<Written>(const std::optional<std::string>&)>& change);
  quorix::Result<bool> DirectoryExists() const;

  const std::string file_name_;
  const Clock clock_;
  std::mutex mu_;               // serialises the operations of this record
  quorix::log::Logger logger_;  // guarded by mu_
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TOKEN_CACHE_H_
