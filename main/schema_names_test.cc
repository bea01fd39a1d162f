// The schema's name table as the program links it: every name the schema declares leads to
// the file that declares it, and a lookup by name registers that file and its imports, not
// the whole schema. Each suite runs in a process of its own, which starts as quorix does:
// nothing registered.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/generated_message_reflection.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "proto/descriptors.h"
#include "proto/late_types.h"
#include "proto/thread.h"
#include "quorix/iam/v1/service_account.pb.h"

namespace quorix::entry {
namespace {

namespace pb = google::protobuf;

// Whether `file` is registered (in the generated pool's database).
bool IsRegisteredFile(const std::string& file) {
  pb::FileDescriptorProto proto;
  return pb::DescriptorPool::internal_generated_database()->FindFileByName(file, &proto);
}

std::string FileOf(std::string_view name) {
  const auto* table = proto::internal::SchemaTableOf(name);
  return table == nullptr ? "" : table->filename;
}

TEST(SchemaNamesTest, EveryDeclaredNameLeadsToItsOwnFile) {
  ASSERT_TRUE(proto::internal::HasSchemaNames());
  proto::EnsureSchemaDescriptors();
  std::vector<std::string> files;
  pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&files);
  const pb::DescriptorPool& pool = *pb::DescriptorPool::generated_pool();
  size_t checked = 0;
  for (const std::string& path : files) {
    if (path.starts_with("google/protobuf/")) continue;  // libprotobuf's own
    const pb::FileDescriptor* file = pool.FindFileByName(path);
    ASSERT_NE(file, nullptr) << path;
    std::function<void(const pb::Descriptor&)> message = [&](const pb::Descriptor& m) {
      EXPECT_EQ(FileOf(m.full_name()), path) << m.full_name();
      for (int i = 0; i < m.field_count(); ++i)
        EXPECT_EQ(FileOf(m.field(i)->full_name()), path) << m.field(i)->full_name();
      for (int i = 0; i < m.enum_type_count(); ++i)
        EXPECT_EQ(FileOf(m.enum_type(i)->full_name()), path) << m.enum_type(i)->full_name();
      for (int i = 0; i < m.nested_type_count(); ++i) message(*m.nested_type(i));
      ++checked;
    };
    for (int i = 0; i < file->message_type_count(); ++i) message(*file->message_type(i));
    for (int i = 0; i < file->enum_type_count(); ++i)
      EXPECT_EQ(FileOf(file->enum_type(i)->full_name()), path);
    for (int i = 0; i < file->extension_count(); ++i)
      EXPECT_EQ(FileOf(file->extension(i)->full_name()), path);
    for (int i = 0; i < file->service_count(); ++i) {
      EXPECT_EQ(FileOf(file->service(i)->full_name()), path);
      for (int j = 0; j < file->service(i)->method_count(); ++j)
        EXPECT_EQ(FileOf(file->service(i)->method(j)->full_name()), path);
    }
  }
  EXPECT_GT(checked, 1000u);
  for (const char* absent : {"", ".", "quorix", "quorix.compute.v1", "quorix.compute.v1.NoSuchType",
                             "google.protobuf.Any", "quorix.compute.v1.Disk.", "zzz.Last"}) {
    EXPECT_EQ(FileOf(absent), "") << absent;
  }
}

TEST(LookupByNameTest, RegistersTheNamesFileAndItsImportsOnly) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  const pb::Descriptor* disk = proto::FindMessageTypeByName("quorix.compute.v1.Disk");
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->file()->name(), "quorix/compute/v1/disk.proto");
  const size_t after_disk = proto::RegisteredSchemaFiles();
  EXPECT_GT(after_disk, 1u);  // the file and what it imports
  EXPECT_LT(after_disk * 4, proto::SchemaFileCount());
  // A name inside a registered file adds nothing.
  EXPECT_NE(proto::FindMessageTypeByName("quorix.compute.v1.DiskSpec"), nullptr);
  EXPECT_EQ(proto::RegisteredSchemaFiles(), after_disk);
  // A service, and the types a JSON text names as payloads, register their own files.
  EXPECT_NE(proto::FindServiceByName("quorix.iam.v1.TokenExchangeService"), nullptr);
  proto::RegisterTypesNamedInJson(
      R"({"a": {"@type" :  "type.googleapis.com/quorix.vpc.v1.Network"}, "b": "@type"})");
  EXPECT_NE(pb::DescriptorPool::generated_pool()->FindMessageTypeByName("quorix.vpc.v1.Network"),
            nullptr);
  // libprotobuf's own types resolve without the schema.
  const size_t before_own = proto::RegisteredSchemaFiles();
  EXPECT_NE(proto::FindMessageTypeByName("google.protobuf.Struct"), nullptr);
  EXPECT_EQ(proto::RegisteredSchemaFiles(), before_own);
  EXPECT_LT(before_own * 4, proto::SchemaFileCount());
  // A name no file declares is unknown at once: the table lists every name of the schema.
  for (const char* absent : {"quorix.compute.v1.NoSuchType", "google.rpc.RetryInfo"}) {
    EXPECT_EQ(proto::FindMessageTypeByName(absent), nullptr) << absent;
    EXPECT_EQ(proto::FindServiceByName(absent), nullptr) << absent;
  }
  EXPECT_EQ(proto::RegisteredSchemaFiles(), before_own);
}

TEST(JsonTypeNamesTest, AnEscapedTextGetsTheWholeSchema) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  proto::RegisterTypesNamedInJson(R"({"\u0040type": "type.googleapis.com/quorix.vpc.v1.Network"})");
  EXPECT_EQ(proto::RegisteredSchemaFiles(), proto::SchemaFileCount());
}

TEST(RunSchemaTest, ThreadsStartWithTheRunsFilesOnly) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  proto::RegisterRunSchema({"quorix.compute.v1.DiskService", "google.rpc.Status"});
  const size_t registered = proto::RegisteredSchemaFiles();
  EXPECT_GT(registered, 0u);
  EXPECT_EQ(proto::DeferredRuntimeFiles(), 0u);
  proto::Thread t([] {});
  t.join();
  EXPECT_EQ(proto::RegisteredSchemaFiles(), registered);
  EXPECT_LT(registered * 4, proto::SchemaFileCount());
  EXPECT_EQ(proto::FilesRegisteredAfterThreads(), 0u);
}

// Once threads run, a type of a file the run did not register is found without registering
// it: in the pool of late types, whose messages print and read as the generated ones do.
TEST(LateTypesTest, ATypeOutsideTheRunsFilesRegistersNothingOnceThreadsRun) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  proto::RegisterRunSchema({"quorix.compute.v1.DiskService"});
  const size_t registered = proto::RegisteredSchemaFiles();
  // A reader on another thread the whole time: a registration now would race with it.
  std::atomic<bool> stop{false};
  proto::Thread reader([&] {
    while (!stop.load()) {
      EXPECT_NE(proto::FindMessageTypeByName("quorix.compute.v1.Disk"), nullptr);
      EXPECT_NE(proto::FindMessageTypeByName("quorix.vpc.v1.Network"), nullptr);
    }
  });
  // Another service's type, and another file of the run's own package.
  for (const char* name : {"quorix.iam.v1.ServiceAccount", "quorix.compute.v1.Instance"}) {
    SCOPED_TRACE(name);
    const pb::Descriptor* type = proto::FindMessageTypeByName(name);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->full_name(), name);
    EXPECT_NE(type->file()->pool(), pb::DescriptorPool::generated_pool());
    const pb::Message* prototype = proto::PrototypeOf(*type);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetDescriptor(), type);
  }
  EXPECT_NE(proto::FindServiceByName("quorix.vpc.v1.NetworkService"), nullptr);
  EXPECT_EQ(proto::FindMessageTypeByName("google.rpc.RetryInfo"), nullptr);
  // The file registered before threads is the generated pool's still.
  EXPECT_EQ(proto::FindMessageTypeByName("quorix.compute.v1.Disk")->file()->pool(),
            pb::DescriptorPool::generated_pool());

  // An Any of such a type read from JSON and printed back, as the generated pool would.
  const std::string json =
      R"({"id":"op-1","request":{"@type":"type.googleapis.com/quorix.iam.v1.ServiceAccount",)"
      R"("metadata":{"name":"account"},"spec":{"description":"held"}},)"
      R"("progressData":{"@type":"type.googleapis.com/quorix.vpc.v1.Network",)"
      R"("metadata":{"name":"network"}}})";
  const pb::Descriptor* operation = proto::FindMessageTypeByName("quorix.common.v1.Operation");
  ASSERT_NE(operation, nullptr);
  std::unique_ptr<pb::Message> op(proto::PrototypeOf(*operation)->New());
  ASSERT_TRUE(proto::JsonToMessage(json, op.get(), {}).ok());
  std::string printed;
  ASSERT_TRUE(proto::MessageToJson(*op, &printed, {}).ok());
  EXPECT_EQ(printed, json);
  // Escaped names are read too.
  std::string escaped = json;
  escaped.replace(escaped.find("@type"), 1, "\\u0040");
  ASSERT_TRUE(proto::JsonToMessage(escaped, op.get(), {}).ok());
  printed.clear();
  ASSERT_TRUE(proto::MessageToJson(*op, &printed, {}).ok());
  EXPECT_EQ(printed, json);
  // A payload type no file declares is refused as libprotobuf refuses it.
  std::string lacking = json;
  lacking.replace(lacking.find("quorix.iam.v1.ServiceAccount"), 28, "google.rpc.RetryInfoooooooo");
  EXPECT_FALSE(proto::JsonToMessage(lacking, op.get(), {}).ok());

  stop = true;
  reader.join();
  EXPECT_EQ(proto::RegisteredSchemaFiles(), registered);
  EXPECT_EQ(proto::FilesRegisteredAfterThreads(), 0u);
}

// What a run names to register if it starts a thread registers then, before the thread,
// and nothing of it before; names given once threads run register nothing.
TEST(DeferredRunSchemaTest, RegistersAtTheFirstThreadOnly) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  const size_t at_start = 0;
  constexpr std::string_view kCalls[] = {"quorix.iam.v1.TokenExchangeService"};
  proto::DeferRunSchema(kCalls);
  EXPECT_EQ(proto::RegisteredSchemaFiles(), at_start);
  EXPECT_FALSE(IsRegisteredFile("quorix/iam/v1/token_exchange_service.proto"));
  proto::Thread([] {}).join();
  EXPECT_TRUE(IsRegisteredFile("quorix/iam/v1/token_exchange_service.proto"));
  // The run's own files, not the whole schema.
  EXPECT_GT(proto::RegisteredSchemaFiles(), at_start);
  EXPECT_LT(proto::RegisteredSchemaFiles() * 4, proto::SchemaFileCount());
  EXPECT_EQ(proto::DeferredRuntimeFiles(), 0u);
  constexpr std::string_view kLate[] = {"quorix.compute.v1.DiskService"};
  proto::DeferRunSchema(kLate);
  proto::Thread([] {}).join();
  EXPECT_FALSE(IsRegisteredFile("quorix/compute/v1/disk_service.proto"));
  EXPECT_EQ(proto::FilesRegisteredAfterThreads(), 0u);
}

// Once threads run, a type whose file the run did not register is built in the pool of
// late types from its one file, found by its name: its imports are built when what reads
// the type needs them (its fields' types), never those only its options name, and nothing
// registers.
TEST(LateTypeFilesTest, ALateTypeBuildsItsOwnFileAndWhatItsFieldsRead) {
  proto::RegisterRunSchema({"quorix.compute.v1.DiskService"});
  proto::PrepareSchemaForThreads();
  const size_t registered = proto::RegisteredSchemaFiles();
  const pb::Descriptor* type = proto::FindMessageTypeByName("quorix.iam.v1.ServiceAccount");
  ASSERT_NE(type, nullptr);
  EXPECT_NE(type->file()->pool(), pb::DescriptorPool::generated_pool());
  EXPECT_EQ(proto::internal::LateFilesDecoded(), 1u);
  EXPECT_TRUE(proto::internal::IsLateFileBuilt("quorix/iam/v1/service_account.proto"));
  const char* const kFieldFiles[] = {"quorix/common/v1/metadata.proto",
                                     "google/protobuf/timestamp.proto"};
  const char* const kOptionFiles[] = {"buf/validate/validate.proto", "quorix/annotations.proto"};
  for (const char* file : kFieldFiles) EXPECT_FALSE(proto::internal::IsLateFileBuilt(file)) << file;
  // Asked again, it is the type built.
  EXPECT_EQ(proto::FindMessageTypeByName("quorix.iam.v1.ServiceAccount"), type);
  EXPECT_EQ(proto::internal::LateFilesDecoded(), 1u);

  iam::v1::ServiceAccount account;
  account.mutable_metadata()->set_id("serviceaccount-e00late1");
  account.mutable_metadata()->set_name("late");
  account.mutable_metadata()->mutable_created_at()->set_seconds(1714557600);
  account.mutable_spec()->set_description("built late");
  const pb::Message* prototype = proto::PrototypeOf(*type);
  ASSERT_NE(prototype, nullptr);
  std::unique_ptr<pb::Message> late(prototype->New());
  ASSERT_TRUE(late->ParseFromString(account.SerializeAsString()));
  std::string late_json;
  ASSERT_TRUE(proto::MessageToJson(*late, &late_json, {}).ok());
  for (const char* file : kFieldFiles) EXPECT_TRUE(proto::internal::IsLateFileBuilt(file)) << file;
  for (const char* file : kOptionFiles) {
    EXPECT_FALSE(proto::internal::IsLateFileBuilt(file)) << file;
  }
  EXPECT_EQ(proto::RegisteredSchemaFiles(), registered);
  EXPECT_EQ(proto::FilesRegisteredAfterThreads(), 0u);

  // As the generated type prints it (its file registered here, after the late one).
  std::string json;
  ASSERT_TRUE(pb::util::MessageToJsonString(account, &json).ok());
  EXPECT_EQ(late_json, json);
}

// A name of libprotobuf's own files decodes the one file that declares it; a name no
// file declares decodes none.
TEST(LateLibprotobufNamesTest, ANameOfLibprotobufDecodesOnlyItsFile) {
  const pb::Descriptor* duration = proto::internal::FindLateMessageType("google.protobuf.Duration");
  ASSERT_NE(duration, nullptr);
  EXPECT_EQ(duration->file()->name(), "google/protobuf/duration.proto");
  EXPECT_EQ(proto::internal::LateFilesDecoded(), 1u);
  EXPECT_EQ(proto::internal::FindLateMessageType("google.rpc.RetryInfo"), nullptr);
  EXPECT_EQ(proto::internal::FindLateMessageType("google.protobuf.NoSuchType"), nullptr);
  EXPECT_EQ(proto::internal::LateFilesDecoded(), 1u);
}

}  // namespace
}  // namespace quorix::entry
