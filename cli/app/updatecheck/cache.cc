#include "cli/app/updatecheck/cache.h"

#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/yaml/document.h"
#include "cli/runtime/statefile/state_file.h"

namespace quorix::cli::updatecheck {

bool Cache::ShouldCheckVersion(Timestamp now) const {
  return LastCheck + std::chrono::hours(24) < now;
}

Status Cache::Save() const {
  auto path = path_();
  if (!path) return Fail(path.error());
  std::string text = "last_check: ";
  text += statefile::FormatLocalTime(LastCheck);
  text += "\n";
  return statefile::Write(*path, text, 0600);
}

Status Cache::Load(std::string* file_name) {
  auto path = path_();
  if (!path) return Fail(path.error());
  if (file_name != nullptr) *file_name = *path;
  auto text = quorix::fs::ReadWholeFile(*path, quorix::fs::kStateFile);
  if (!text) return Fail(text.error());
  auto doc = yaml::Document::Parse(*text, {.first_only = true});
  if (!doc) return Fail(Error::Wrap("decode update-check cache", doc.error()));
  const yaml::Node* root = doc->root();
  if (root == nullptr || root->IsNull()) return Ok();
  if (root->kind != yaml::Node::Kind::kMapping)
    return Fail("decode update-check cache: not a mapping");
  const yaml::Node* last = root->Find("last_check");
  if (last == nullptr || last->IsNull()) return Ok();
  if (last->kind != yaml::Node::Kind::kScalar) {
    return Fail("decode update-check cache: last_check is not a time");
  }
  auto t = ParseRFC3339(last->value);
  if (!t) return Fail(Error::Wrap("decode update-check cache", t.error()));
  LastCheck = *t;
  return Ok();
}

Result<std::string> DefaultCachePath() { return statefile::Path(kCacheFileName); }

Cache ReadCache(const log::Logger& logger, Cache::PathFunc path) {
  Cache cache(path ? std::move(path) : Cache::PathFunc(DefaultCachePath));
  std::string file_name;
  Status loaded = cache.Load(&file_name);
  if (!loaded) {
    if (!quorix::fs::IsNotExist(loaded.error())) {
      logger.Warn("failed to read update-check cache file", {{"error", loaded.error()}});
    }
    return cache;
  }
  logger.Debug("loaded cache from file", {{"file_name", file_name}});
  return cache;
}

}  // namespace quorix::cli::updatecheck
