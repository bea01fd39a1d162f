#include "cli/engine/service_profile.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace quorix::cli::engine {

const PackageRecipe& WithServiceProfile(const PackageRecipe& package,
                                        const ServiceRecipe& service) {
  if (service.profile == nullptr || service.profile == package.profile) return package;
  // Commands keep pointers to their recipe, so each copy is made once and never freed.
  static std::mutex mu;
  static auto* copies = new std::map<std::pair<const PackageRecipe*, const PackageProfile*>,
                                     std::unique_ptr<PackageRecipe>>;
  std::lock_guard<std::mutex> lock(mu);
  std::unique_ptr<PackageRecipe>& copy = (*copies)[{&package, service.profile}];
  if (!copy) {
    copy = std::make_unique<PackageRecipe>(package);
    copy->profile = service.profile;
  }
  return *copy;
}

}  // namespace quorix::cli::engine
