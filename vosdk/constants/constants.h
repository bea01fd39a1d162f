// Field names that callers of the SDK treat alike in every resource.
#ifndef QUORIX_VOSDK_CONSTANTS_CONSTANTS_H_
#define QUORIX_VOSDK_CONSTANTS_CONSTANTS_H_

#include <array>
#include <string_view>

namespace vosdk::constants {

/// The seven fields of resource metadata (quorix.common.v1.ResourceMetadata).
inline constexpr std::array<std::string_view, 7> kResourceMetadataFields = {
    "id", "name", "parent_id", "resource_version", "created_at", "updated_at", "labels"};

/// The fields common to resources: their envelope, then the metadata fields.
inline constexpr std::array<std::string_view, 11> kCommonResourceFields = {
    "metadata",  "status",           "well_known_id", "labels_all", "id",    "name",
    "parent_id", "resource_version", "created_at",    "updated_at", "labels"};

}  // namespace vosdk::constants

#endif  // QUORIX_VOSDK_CONSTANTS_CONSTANTS_H_
