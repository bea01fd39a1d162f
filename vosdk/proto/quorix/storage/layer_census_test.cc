// The figures of the storage, managed Kubernetes and registry layer as a whole: its five
// packages together, the files in them that declare nothing, and the messages that have a
// log sanitizer.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

constexpr const char* kLayer[] = {"quorix.de8v.v1", "quorix.de8v.v1alpha1", "quorix.registry.v1",
                                  "quorix.storage.v1", "quorix.storage.v1alpha1"};

std::vector<std::string> LayerFiles() {
  std::vector<std::string> out;
  for (const char* package : kLayer) {
    for (const std::string& path : FilesOfPackage(package)) out.push_back(path);
  }
  return out;
}

TEST(StorageKubernetesRegistryLayer, Census) {
  EXPECT_EQ(CensusOfFiles(LayerFiles()), (Census{.files = 48,
                                                 .content_free_files = 18,
                                                 .messages = 231,
                                                 .map_entries = 3,
                                                 .enums = 42,
                                                 .services = 10,
                                                 .methods = 72}));
}

// The eighteen files without content are registered like the others, and no file of the
// schema imports one of them.
TEST(StorageKubernetesRegistryLayer, ContentFreeFiles) {
  std::set<std::string> content_free;
  for (const std::string& path : LayerFiles()) {
    if (CensusOfFiles({path}).content_free_files == 1) content_free.insert(path);
  }
  const std::set<std::string> want = {
      "quorix/de8v/v1/addon.proto",
      "quorix/de8v/v1/addon_service.proto",
      "quorix/de8v/v1/annotations.proto",
      "quorix/de8v/v1/cluster_inner.proto",
      "quorix/de8v/v1/condition.proto",
      "quorix/de8v/v1/node_group_inner.proto",
      "quorix/de8v/v1/node_infra_version.proto",
      "quorix/de8v/v1/node_infra_version_service.proto",
      "quorix/de8v/v1/status_message.proto",
      "quorix/de8v/v1alpha1/cluster_inner.proto",
      "quorix/de8v/v1alpha1/condition.proto",
      "quorix/de8v/v1alpha1/node_group_inner.proto",
      "quorix/de8v/v1alpha1/status_message.proto",
      "quorix/registry/v1/images_service.proto",
      "quorix/registry/v1/registry_proxy_service.proto",
      "quorix/storage/v1/s3_events.proto",
      "quorix/storage/v1alpha1/cache.proto",
      "quorix/storage/v1alpha1/cache_service.proto",
  };
  EXPECT_EQ(content_free, want);
  for (const std::string& path : RegisteredFiles()) {
    const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < file->dependency_count(); ++i) {
      EXPECT_FALSE(want.contains(file->dependency(i)->name())) << path << " imports it";
    }
  }
}

void CountSanitized(const pb::Descriptor& message, int* count) {
  if (message.options().map_entry()) return;
  if (HasSanitizer(message)) ++*count;
  for (int i = 0; i < message.nested_type_count(); ++i)
    CountSanitized(*message.nested_type(i), count);
}

// 41 messages of the layer have a sanitizer: 11, 6, 0, 14 and 10 by package.
TEST(StorageKubernetesRegistryLayer, SanitizedMessagesByPackage) {
  std::vector<int> counts;
  for (const char* package : kLayer) {
    int count = 0;
    for (const std::string& path : FilesOfPackage(package)) {
      const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
      for (int i = 0; i < file->message_type_count(); ++i)
        CountSanitized(*file->message_type(i), &count);
    }
    counts.push_back(count);
  }
  EXPECT_THAT(counts, ::testing::ElementsAre(11, 6, 0, 14, 10));
}

}  // namespace
}  // namespace vosdk::proto
