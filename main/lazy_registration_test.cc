// In a program linked as quorix is (lazy schema, libprotobuf's own files deferred), every
// name the program can be asked about resolves once a lookup by name has run: the types of
// Any payloads and operation metadata, JSON input, the docs' census of the schema. Each
// suite runs in a process of its own (the tests' runner starts one per suite), so each
// starts from the state the program starts in.
#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/struct.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/input/input.h"
#include "proto/descriptors.h"
#include "vosdk/operations/support.h"
#include "vosdk/proto/registry/registry.h"

namespace quorix::entry {
namespace {

namespace pb = google::protobuf;

bool InDatabase(const std::string& file) {
  pb::FileDescriptorProto proto;
  return pb::DescriptorPool::internal_generated_database()->FindFileByName(file, &proto);
}

TEST(DeferredRuntimeFilesTest, WaitUntilTheirCodeOrALookupByNameNeedsThem) {
  ASSERT_GT(proto::DeferredRuntimeFiles(), 0u);
  EXPECT_FALSE(InDatabase("google/protobuf/descriptor.proto"));
  EXPECT_FALSE(InDatabase("google/protobuf/duration.proto"));
  EXPECT_FALSE(InDatabase("google/protobuf/struct.proto"));
  // Generated code registers its own file on first use, as the schema's does.
  EXPECT_EQ(pb::Duration::descriptor()->full_name(), "google.protobuf.Duration");
  EXPECT_TRUE(InDatabase("google/protobuf/duration.proto"));
  EXPECT_FALSE(InDatabase("google/protobuf/struct.proto"));
  // The generated pool itself needs descriptor.proto.
  ASSERT_NE(pb::DescriptorPool::generated_pool(), nullptr);
  EXPECT_TRUE(InDatabase("google/protobuf/descriptor.proto"));
  // A lookup by name registers the rest.
  EXPECT_NE(vosdk::proto::FindMessageType("google.protobuf.Struct"), nullptr);
  EXPECT_TRUE(InDatabase("google/protobuf/struct.proto"));
  EXPECT_EQ(proto::DeferredRuntimeFiles(), 0u);
}

TEST(NamesAfterStartUpTest, JsonInputResolvesAnAnyOfAWellKnownType) {
  // The first lookup by name in this process: the JSON parser's.
  std::istringstream in(
      R"({"@type": "type.googleapis.com/google.protobuf.Duration", "value": "1.5s"})");
  pb::Any any;
  ASSERT_TRUE(cli::io::UnmarshalInput(in, "-", &any, "", Environment()));
  pb::Duration d;
  ASSERT_TRUE(any.UnpackTo(&d));
  EXPECT_EQ(d.seconds(), 1);
  EXPECT_EQ(d.nanos(), 500'000'000);
}

TEST(NamesAfterStartUpTest, OperationMetadataOfAWellKnownTypeUnpacks) {
  // The first lookup by name in this process: the operation wrapper's.
  pb::Struct s;
  (*s.mutable_fields())["zone"].set_string_value("a");
  pb::Any any;
  any.PackFrom(s);
  auto unpacked = vosdk::operations::UnpackAny(&any);
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->GetDescriptor()->full_name(), "google.protobuf.Struct");
  EXPECT_EQ(unpacked->SerializeAsString(), s.SerializeAsString());
}

// Every file of the pool's database: each message (nested ones too) has a generated
// prototype and a type URL that resolves, each enum and service its full name.
void CheckMessages(const pb::Descriptor& m, int* count) {
  ++*count;
  EXPECT_EQ(vosdk::proto::FindMessageTypeByUrl(vosdk::proto::TypeUrl(m)), &m) << m.full_name();
  if (!m.options().map_entry()) EXPECT_NE(vosdk::proto::NewMessage(m), nullptr) << m.full_name();
  for (int i = 0; i < m.enum_type_count(); ++i) {
    EXPECT_EQ(m.file()->pool()->FindEnumTypeByName(m.enum_type(i)->full_name()), m.enum_type(i));
  }
  for (int i = 0; i < m.nested_type_count(); ++i) CheckMessages(*m.nested_type(i), count);
}

TEST(NamesAfterStartUpTest, EveryMessageEnumAndServiceResolvesByName) {
  ASSERT_NE(vosdk::proto::FindMessageType("google.protobuf.Any"), nullptr);
  // A lookup registers the file of its name; the walk below needs every file.
  proto::EnsureSchemaDescriptors();
  std::vector<std::string> files;
  pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&files);
  // The schema's files and libprotobuf's own, those the program links among them.
  EXPECT_GE(files.size(), proto::RegisteredSchemaFiles());
  for (const char* name : {"google/protobuf/any.proto", "google/protobuf/descriptor.proto",
                           "google/protobuf/duration.proto", "google/protobuf/empty.proto",
                           "google/protobuf/source_context.proto", "google/protobuf/struct.proto",
                           "google/protobuf/timestamp.proto", "google/protobuf/type.proto",
                           "google/protobuf/wrappers.proto", "quorix/common/v1/operation.proto"}) {
    EXPECT_TRUE(std::find(files.begin(), files.end(), name) != files.end()) << name;
  }
  const pb::DescriptorPool& pool = *pb::DescriptorPool::generated_pool();
  int messages = 0, services = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const pb::FileDescriptor* file = pool.FindFileByName(name);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->message_type_count(); ++i)
      CheckMessages(*file->message_type(i), &messages);
    for (int i = 0; i < file->enum_type_count(); ++i) {
      EXPECT_EQ(pool.FindEnumTypeByName(file->enum_type(i)->full_name()), file->enum_type(i));
    }
    for (int i = 0; i < file->service_count(); ++i, ++services) {
      const pb::ServiceDescriptor* service = file->service(i);
      EXPECT_EQ(pool.FindServiceByName(service->full_name()), service);
      for (int j = 0; j < service->method_count(); ++j) {
        EXPECT_EQ(pool.FindMethodByName(service->method(j)->full_name()), service->method(j));
      }
    }
  }
  EXPECT_GT(messages, 1000);
  EXPECT_GT(services, 50);
}

}  // namespace
}  // namespace quorix::entry
