// What the log sanitizer does to the applications messages: the registry password,
// the sensitive environment values, the injected file contents and the external S3
// credentials of a container definition, wherever a template reaches them, and the
// values and settings of a Kubernetes release. Everything else is logged in clear.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

TEST(ApplicationsSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.applications.v1alpha1", &count),
            (std::set<std::string>{"ContainerDefinition", "ContainerDefinition.Volume",
                                   "ContainerDefinition.InjectedFile", "EnvironmentVariable",
                                   "ExternalS3Mount", "VmAppTemplate", "VmAppTemplateSpec",
                                   "ContainerTemplateDefinition", "ListVmAppTemplatesResponse",
                                   "K8sRelease", "K8sReleaseSpec", "CreateK8sReleaseRequest",
                                   "UpdateK8sReleaseRequest", "ListK8sReleasesResponse"}));
  EXPECT_EQ(count, 44);
}

class ApplicationsSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(ApplicationsSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string AType(const char* name) { return std::string("quorix.applications.v1alpha1.") + name; }

constexpr char kContainer[] =
    R"(name: "app" image: "cr.example/app:1" registry_username: "robot" registry_password: "pw"
       environment_variables { key: "MODE" value: "prod" }
       environment_variables { key: "TOKEN" sensitive_value: "t0k3n" }
       volumes { mount_path: "/data" disk { id: "computedisk-e00a" mode: READ_WRITE } }
       volumes { mount_path: "/s3" external_s3 { endpoint: "https://s3.example" bucket: "b"
                 access_key_id: "AK" secret_access_key: "SK" mode: READ_ONLY region: "r" } }
       injected_files { id: "f" container_path: "/etc/f" content: "secret file" }
       ports { port: 80 } runtime_user { uid: 1000 })";
constexpr char kContainerHidden[] =
    R"(name: "app" image: "cr.example/app:1" registry_username: "robot"
       registry_password: "**HIDDEN**"
       environment_variables { key: "MODE" value: "prod" }
       environment_variables { key: "TOKEN" sensitive_value: "**HIDDEN**" }
       volumes { mount_path: "/data" disk { id: "computedisk-e00a" mode: READ_WRITE } }
       volumes { mount_path: "/s3" external_s3 { endpoint: "https://s3.example" bucket: "b"
                 access_key_id: "**HIDDEN**" secret_access_key: "**HIDDEN**"
                 session_token: "**HIDDEN**" mode: READ_ONLY region: "r" } }
       injected_files { id: "f" container_path: "/etc/f" content: "**HIDDEN**" }
       ports { port: 80 } runtime_user { uid: 1000 })";

std::string Wrap(const char* prefix, const char* body, const char* suffix) {
  return std::string(prefix) + body + suffix;
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ApplicationsSanitizeTable,
    ::testing::Values(
        SanitizeCase{"PlainValueInClear", AType("EnvironmentVariable"), R"(key: "K" value: "v")",
                     R"(key: "K" value: "v")"},
        SanitizeCase{"SensitiveValueHidden", AType("EnvironmentVariable"),
                     R"(key: "K" sensitive_value: "v")",
                     R"(key: "K" sensitive_value: "**HIDDEN**")"},
        SanitizeCase{"EmptySensitiveValueHidden", AType("EnvironmentVariable"),
                     R"(key: "K" sensitive_value: "")",
                     R"(key: "K" sensitive_value: "**HIDDEN**")"},
        SanitizeCase{"NoValueUnchanged", AType("EnvironmentVariable"), R"(key: "K")",
                     R"(key: "K")"},
        SanitizeCase{
            "S3CredentialsEmptyTokenToo", AType("ExternalS3Mount"),
            R"(endpoint: "e" bucket: "b" access_key_id: "a" secret_access_key: "s" region: "r")",
            R"(endpoint: "e" bucket: "b" access_key_id: "**HIDDEN**"
                        secret_access_key: "**HIDDEN**" session_token: "**HIDDEN**" region: "r")"},
        SanitizeCase{"InjectedFileEmptyContent", AType("ContainerDefinition.InjectedFile"),
                     R"(id: "f" container_path: "/p")",
                     R"(id: "f" container_path: "/p" content: "**HIDDEN**")"},
        SanitizeCase{
            "VolumeOfAnotherKindUnchanged", AType("ContainerDefinition.Volume"),
            R"(mount_path: "/m" storage_bucket { id: "storagebucket-e00a" mode: READ_ONLY })",
            R"(mount_path: "/m" storage_bucket { id: "storagebucket-e00a" mode: READ_ONLY })"},
        SanitizeCase{"BootDiskVolumeUnchanged", AType("ContainerDefinition.Volume"),
                     R"(mount_path: "/" boot_disk { })", R"(mount_path: "/" boot_disk { })"},
        SanitizeCase{"ContainerEverything", AType("ContainerDefinition"), kContainer,
                     kContainerHidden},
        SanitizeCase{"ContainerEmptyPassword", AType("ContainerDefinition"),
                     R"(image: "i" registry_username: "robot")",
                     R"(image: "i" registry_username: "robot" registry_password: "**HIDDEN**")"}));

INSTANTIATE_TEST_SUITE_P(
    Templates, ApplicationsSanitizeTable,
    ::testing::Values(
        SanitizeCase{"TemplateWithoutSpecUnchanged", AType("VmAppTemplate"),
                     R"(metadata { id: "vmapptemplate-e00a" } status { description: "d" })",
                     R"(metadata { id: "vmapptemplate-e00a" } status { description: "d" })"},
        SanitizeCase{"SpecWithoutDefinitionUnchanged", AType("VmAppTemplateSpec"),
                     R"(kind: "duzezo")", R"(kind: "duzezo")"},
        SanitizeCase{
            "DefinitionContainersOnly", AType("ContainerTemplateDefinition"),
            Wrap(
                R"(description: "d" inputs { id: "token" string_input { name: "n" sensitive: true } }
                             substitutions { container_name: "app" operations { remove: true image_tag: true } }
                             containers { )",
                kContainer, " } containers { image: \"x\" }"),
            Wrap(
                R"(description: "d" inputs { id: "token" string_input { name: "n" sensitive: true } }
                             substitutions { container_name: "app" operations { remove: true image_tag: true } }
                             containers { )",
                kContainerHidden,
                " } containers { image: \"x\" registry_password: \"**HIDDEN**\" }")},
        SanitizeCase{"Template", AType("VmAppTemplate"),
                     R"(metadata { id: "t" } spec { kind: "covm" container_template {
                          containers { registry_password: "p" } } } status { categories: "ai" })",
                     R"(metadata { id: "t" } spec { kind: "covm" container_template {
                          containers { registry_password: "**HIDDEN**" } } } status { categories: "ai" })"},
        SanitizeCase{
            "TemplatePage", AType("ListVmAppTemplatesResponse"),
            R"(items { spec { container_template { containers { registry_password: "p" } } } }
                        items { metadata { id: "t2" } } next_page_token: "")",
            R"(items { spec { container_template { containers { registry_password: "**HIDDEN**" } } } }
                        items { metadata { id: "t2" } })"}));

INSTANTIATE_TEST_SUITE_P(
    Releases, ApplicationsSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SpecValuesAndSettings", AType("K8sReleaseSpec"),
                     R"(cluster_id: "mk8scluster-e00a" product_slug: "p" namespace: "ns"
                        application_name: "a" values: "password: x"
                        set { key: "a" value: "1" } set { key: "b" value: "2" })",
                     R"(cluster_id: "mk8scluster-e00a" product_slug: "p" namespace: "ns"
                        application_name: "a" values: "**HIDDEN**"
                        set { key: "**HIDDEN**" value: "**HIDDEN**" })"},
        SanitizeCase{"EmptySpecGainsTheMarks", AType("K8sReleaseSpec"), "",
                     R"(values: "**HIDDEN**" set { key: "**HIDDEN**" value: "**HIDDEN**" })"},
        SanitizeCase{"ReleaseWithoutSpecUnchanged", AType("K8sRelease"),
                     R"(metadata { id: "applicationrelease-e00a" } status { state: DEPLOYED })",
                     R"(metadata { id: "applicationrelease-e00a" } status { state: DEPLOYED })"},
        SanitizeCase{"Release", AType("K8sRelease"),
                     R"(metadata { id: "r" } spec { values: "v" } status { error_message: "e" })",
                     R"(metadata { id: "r" } spec { values: "**HIDDEN**"
                          set { key: "**HIDDEN**" value: "**HIDDEN**" } } status { error_message: "e" })"},
        SanitizeCase{
            "Create", AType("CreateK8sReleaseRequest"),
            R"(metadata { parent_id: "project-e00a" } spec { set { key: "k" value: "v" } })",
            R"(metadata { parent_id: "project-e00a" } spec { values: "**HIDDEN**"
                          set { key: "**HIDDEN**" value: "**HIDDEN**" } })"},
        SanitizeCase{
            "Update", AType("UpdateK8sReleaseRequest"), R"(spec { values: "v" })",
            R"(spec { values: "**HIDDEN**" set { key: "**HIDDEN**" value: "**HIDDEN**" } })"},
        SanitizeCase{
            "Page", AType("ListK8sReleasesResponse"),
            R"(items { spec { values: "v" } } items { metadata { id: "r2" } } next_page_token: "t")",
            R"(items { spec { values: "**HIDDEN**" set { key: "**HIDDEN**" value: "**HIDDEN**" } } }
                        items { metadata { id: "r2" } } next_page_token: "t")"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
