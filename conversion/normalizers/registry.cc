#include "conversion/normalizers/registry.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "conversion/normalizers/builtins.h"

namespace conversion::normalizers {
namespace {

class Registry {
 public:
  // Built on first use, so start-up pays nothing for normalizers nobody asks for.
  static Registry& Instance() {
    static Registry* registry = new Registry();
    return *registry;
  }

  void Add(std::vector<NormalizerPtr> normalizers) {
    std::unique_lock lock(mu_);
    AddLocked(std::move(normalizers));
  }

  NormalizerPtr Find(std::string_view name) const {
    std::shared_lock lock(mu_);
    return FindLocked(name);
  }

  quorix::Result<std::vector<NormalizerPtr>> Resolve(std::span<const std::string> names) const {
    std::shared_lock lock(mu_);
    return ResolveLocked(names);
  }

 private:
  Registry() {
    AddLocked({NewPemBlocksNormalizer(), NewLowercaseNormalizer(), NewTrimLeftNormalizer(),
               NewTrimRightNormalizer()});
    const std::string trim_members[] = {std::string(kTrimLeftName), std::string(kTrimRightName)};
    AddLocked({NewComposition(std::string(kTrimName), *ResolveLocked(trim_members))});
  }

  void AddLocked(std::vector<NormalizerPtr> normalizers) {
    for (NormalizerPtr& n : normalizers) {
      std::string name = n->Name();
      if (by_name_.contains(name)) {
        std::fprintf(stderr, "duplicate normalizer name in registry: %s\n", name.c_str());
        std::fflush(stderr);
        std::abort();
      }
      by_name_.emplace(std::move(name), std::move(n));
    }
  }

  NormalizerPtr FindLocked(std::string_view name) const {
    const auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
  }

  quorix::Result<std::vector<NormalizerPtr>> ResolveLocked(
      std::span<const std::string> names) const {
    std::vector<NormalizerPtr> members;
    members.reserve(names.size());
    for (const std::string& name : names) {
      NormalizerPtr n = FindLocked(name);
      if (!n) return quorix::Fail("unknown normalizer name in composition: " + name);
      members.push_back(std::move(n));
    }
    return members;
  }

  mutable std::shared_mutex mu_;
  std::unordered_map<std::string, NormalizerPtr> by_name_;
};

}  // namespace

void Register(std::vector<NormalizerPtr> normalizers) {
  Registry::Instance().Add(std::move(normalizers));
}

NormalizerPtr Get(std::string_view name) { return Registry::Instance().Find(name); }

quorix::Result<NormalizerPtr> NewCompositionNormalizer(std::string name,
                                                       std::span<const std::string> members) {
  auto resolved = Registry::Instance().Resolve(members);
  if (!resolved) return quorix::Fail(std::move(resolved).error());
  return NewComposition(std::move(name), std::move(*resolved));
}

}  // namespace conversion::normalizers
