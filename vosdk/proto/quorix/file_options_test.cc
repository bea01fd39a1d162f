// The file options of the schema's files, as the registry holds them after start-up: each
// file of the root package `quorix` and the packages below it carries its Java package,
// outer class name, multiple files on and its SDK package path; and the published sizes of
// the serialized descriptors of the root and common files, which any lost or extra option
// (or field, or rule) changes.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;

// Every file of the platform's schema carries the four options and no other but its
// deprecation; the validation rules and google.rpc keep their own.
TEST(SchemaFileOptionsTest, EveryFileCarriesTheFour) {
  int files = 0;
  int deprecated = 0;
  for (const std::string& path : RegisteredFiles()) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    if (file->package() != "quorix" && !file->package().starts_with("quorix.")) continue;
    ++files;
    if (file->options().deprecated()) ++deprecated;
    ExpectSchemaFileOptions(*file, file->options().deprecated());
  }
  EXPECT_EQ(files, 589);
  EXPECT_EQ(deprecated, 17);
  EXPECT_EQ(Pool().FindFileByName("buf/validate/validate.proto")->options().ByteSizeLong(), 0u);
  EXPECT_EQ(Pool().FindFileByName("google/rpc/status.proto")->options().java_package(),
            "com.google.rpc");
}

struct NamedOptions {
  std::string path;
  std::string outer_classname;
  std::string sdk_package_path;
  std::string java_package;
};

void PrintTo(const NamedOptions& c, std::ostream* out) { *out << c.path; }

class NamedOptionsTest : public ::testing::TestWithParam<NamedOptions> {};

// The values the schema names for particular files: digits, a package without version, a
// package that differs from its directory, the root package's file.
TEST_P(NamedOptionsTest, Hold) {
  const NamedOptions& c = GetParam();
  const pb::FileDescriptor* file = Pool().FindFileByName(c.path);
  ASSERT_NE(file, nullptr);
  const pb::FileOptions& o = file->options();
  EXPECT_EQ(o.java_outer_classname(), c.outer_classname);
  EXPECT_EQ(o.go_package(), c.sdk_package_path);
  EXPECT_EQ(o.java_package(), c.java_package);
  EXPECT_TRUE(o.has_java_multiple_files() && o.java_multiple_files());
}

const std::string kJava = "cloud.quorix.platform.api.proto.";

INSTANTIATE_TEST_SUITE_P(
    Schema, NamedOptionsTest,
    ::testing::Values(
        NamedOptions{"quorix/annotations.proto", "AnnotationsProto", "vosdk/proto/quorix",
                     "cloud.quorix.api.options"},
        NamedOptions{"quorix/common/v1/error.proto", "ErrorProto", "vosdk/proto/quorix/common/v1",
                     kJava + "common.v1"},
        NamedOptions{"quorix/kms/v1/symmetric_crypto_service.proto", "SymmetricCryptoServiceProto",
                     "vosdk/proto/quorix/kms/v1", kJava + "kms.v1"},
        NamedOptions{"quorix/tunnel/v1/tunnel_service.proto", "TunnelServiceProto",
                     "vosdk/proto/quorix/tunnel/v1", kJava + "tunnel.v1"},
        NamedOptions{"quorix/keepcask/v1/payload_service.proto", "PayloadServiceProto",
                     "vosdk/proto/quorix/keepcask/v1", kJava + "keepcask.v1"},
        NamedOptions{"quorix/logging/v1/log_export.proto", "LogExportProto",
                     "vosdk/proto/quorix/logging/v1", kJava + "logging.v1"},
        NamedOptions{"quorix/logging/v1/agentmanager/version_service.proto", "VersionServiceProto",
                     "vosdk/proto/quorix/logging/v1/agentmanager",
                     kJava + "logging.agentmanager.v1"},
        NamedOptions{"quorix/msp/postgresql/v1alpha1/config/postgresql.proto", "PostgresqlProto",
                     "vosdk/proto/quorix/msp/postgresql/v1alpha1/config",
                     kJava + "msp.postgresql.v1alpha1.config"},
        NamedOptions{"quorix/msp/airflow/v1alpha1/airflow.proto", "AirflowProto",
                     "vosdk/proto/quorix/msp/airflow/v1alpha1", kJava + "msp.airflow.v1alpha1"},
        NamedOptions{"quorix/msp/skypilot/v1alpha1/skypilot_service.proto", "SkypilotServiceProto",
                     "vosdk/proto/quorix/msp/skypilot/v1alpha1", kJava + "msp.skypilot.v1alpha1"},
        NamedOptions{"quorix/pds/inner/v1alpha1/e2e_identifier.proto", "E2EIdentifierProto",
                     "vosdk/proto/quorix/pds/inner/v1alpha1", kJava + "pds.inner.v1alpha1"},
        NamedOptions{"quorix/quillworks/service.proto", "ServiceProto",
                     "vosdk/proto/quorix/quillworks", kJava + "quillworks"},
        NamedOptions{"quorix/example/audit/test/message_another_package.proto",
                     "MessageAnotherPackageProto", "vosdk/proto/quorix/example/audit/test",
                     kJava + "example.audit.another"},
        NamedOptions{"quorix/example/audit/test/v2/audit_test_service.proto",
                     "AuditTestServiceProto", "vosdk/proto/quorix/example/audit/test/v2",
                     kJava + "example.audit.test.v2"}));

// The size of a file's serialized descriptor with every field's JSON name written out, the
// form in which the platform publishes it (the generated C++ code embeds it without them).
size_t RawDescriptorSize(const std::string& path) {
  const pb::FileDescriptor* file = Pool().FindFileByName(path);
  if (file == nullptr) return 0;
  pb::FileDescriptorProto proto;
  file->CopyTo(&proto);
  file->CopyJsonNameTo(&proto);
  return proto.ByteSizeLong();
}

TEST(SchemaFileOptionsTest, RawDescriptorSizes) {
  const struct {
    std::string path;
    size_t size;
  } kSizes[] = {
      {"quorix/annotations.proto", 3658},
      {"quorix/common/v1/error.proto", 2787},
      {"quorix/common/v1/metadata.proto", 752},
      {"quorix/common/v1/operation.proto", 1088},
      {"quorix/common/v1/operation_service.proto", 757},
      {"quorix/common/v1/preflight_check.proto", 896},
      {"quorix/common/v1/progress_tracker.proto", 997},
      {"quorix/common/v1/resource_event.proto", 850},
      {"quorix/common/v1/warning.proto", 976},
  };
  for (const auto& [path, size] : kSizes) {
    EXPECT_EQ(RawDescriptorSize(path), size) << path;
  }
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
