// The process-wide registry of normalizers, by name.
//
// The built-in normalizers are in it from its first use, registered in this order:
// "pem_blocks", "lowercase", "trim_left", "trim_right", "trim" (builtins.h). The registry
// is guarded by a reader-writer lock and may be used from any thread.
#ifndef QUORIX_CONVERSION_NORMALIZERS_REGISTRY_H_
#define QUORIX_CONVERSION_NORMALIZERS_REGISTRY_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "conversion/normalizers/normalizer.h"

namespace conversion::normalizers {

/// Adds `normalizers` under their names. A name that is already taken ends the program
/// with the message "duplicate normalizer name in registry: <name>".
void Register(std::vector<NormalizerPtr> normalizers);

/// The normalizer registered as `name`, or null.
NormalizerPtr Get(std::string_view name);

/// A composition (NewComposition) of the registered normalizers named `members`, or the
/// error "unknown normalizer name in composition: <name>" for the first unknown name.
quorix::Result<NormalizerPtr> NewCompositionNormalizer(std::string name,
                                                       std::span<const std::string> members);

}  // namespace conversion::normalizers

#endif  // QUORIX_CONVERSION_NORMALIZERS_REGISTRY_H_
