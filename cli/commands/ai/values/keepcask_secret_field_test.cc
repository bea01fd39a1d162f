#include "cli/commands/ai/values/keepcask_secret_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo.pb.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/job.pb.h"

namespace quorix::cli::ai {
namespace {

namespace aiv1 = ::quorix::ai::v1;

const KeepCaskSecretRef kRef{"kcsec-e00a", "kcsecver-e00b"};

TEST(SetKeepCaskSecretRefTest, WritesTheReferenceAndSelectsItsOneof) {
  aiv1::JobSpec::EnvironmentVariable job_env;
  ASSERT_THAT(SetKeepCaskSecretRef(job_env, "keepcask_secret", kRef), IsOk());
  EXPECT_EQ(job_env.keepcask_secret().secret_id(), "kcsec-e00a");
  EXPECT_EQ(job_env.keepcask_secret().version_id(), "kcsecver-e00b");

  aiv1::DuzezoSpec::EnvironmentVariable env;
  env.set_value("inline");
  ASSERT_THAT(SetKeepCaskSecretRef(env, "keepcask_secret", kRef), IsOk());
  EXPECT_EQ(env.value_source_case(), aiv1::DuzezoSpec::EnvironmentVariable::kKeepcaskSecret);
  EXPECT_EQ(env.value(), "") << "the reference replaces the value";
  EXPECT_EQ(env.keepcask_secret().version_id(), "kcsecver-e00b");

  aiv1::EndpointSpec::VolumeMount::S3Config s3;
  s3.mutable_credentials()->set_access_key_id("AKIA");
  ASSERT_THAT(SetKeepCaskSecretRef(s3, "keepcask_secret", kRef), IsOk());
  EXPECT_FALSE(s3.has_credentials()) << "the reference replaces inline credentials";
  EXPECT_EQ(s3.keepcask_secret().version_id(), "kcsecver-e00b");

  aiv1::DuzezoSpec duzezo;
  ASSERT_THAT(SetKeepCaskSecretRef(duzezo, "auth_token_keepcask_secret", kRef), IsOk());
  EXPECT_EQ(duzezo.auth_token_keepcask_secret().secret_id(), "kcsec-e00a");
}

TEST(SetKeepCaskSecretRefTest, WritesNothingWithoutAReferenceAndSkipsEmptyIds) {
  aiv1::JobSpec::EnvironmentVariable env;
  env.set_value("inline");
  ASSERT_THAT(SetKeepCaskSecretRef(env, "keepcask_secret", std::nullopt), IsOk());
  EXPECT_EQ(env.value(), "inline");
  // An unknown field is not even looked up when there is nothing to write.
  ASSERT_THAT(SetKeepCaskSecretRef(env, "no_such_field", std::nullopt), IsOk());

  ASSERT_THAT(SetKeepCaskSecretRef(env, "keepcask_secret", KeepCaskSecretRef{"", "kcsecver-e00b"}),
              IsOk());
  EXPECT_TRUE(env.has_keepcask_secret());
  EXPECT_EQ(env.keepcask_secret().secret_id(), "");
  EXPECT_EQ(env.keepcask_secret().version_id(), "kcsecver-e00b");
}

TEST(SetKeepCaskSecretRefTest, FieldsThatCannotTakeAReference) {
  struct Case {
    std::string field;
    std::string message;
    bool internal;  // else an invalid argument
  };
  const Case cases[] = {
      {"keepcask_secret",
       "\"keepcask_secret\" keepcask secret refs are not supported by this CLI build", false},
      {"disk", "field \"secret_id\" not found in quorix.ai.v1.JobSpec.DiskSpec", true},
      {"image", "field \"image\" of quorix.ai.v1.JobSpec is not a secret reference", true},
      {"ports", "field \"ports\" of quorix.ai.v1.JobSpec is not a secret reference", true},
  };
  for (const Case& c : cases) {
    aiv1::JobSpec spec;
    Status s = SetKeepCaskSecretRef(spec, c.field, kRef);
    EXPECT_THAT(s, IsErrorWithMessage(c.message)) << c.field;
    if (c.internal) {
      EXPECT_THAT(s, IsErrorKind<errors::InternalError>()) << c.field;
    } else {
      EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>()) << c.field;
    }
  }
}

TEST(SetProtoStringFieldTest, SetsTextFieldsOnly) {
  aiv1::JobSpec spec;
  ASSERT_THAT(SetProtoStringField(spec, "image", "ubuntu:24.04"), IsOk());
  EXPECT_EQ(spec.image(), "ubuntu:24.04");
  ASSERT_THAT(SetProtoStringField(spec, "image", ""), IsOk());
  EXPECT_EQ(spec.image(), "ubuntu:24.04") << "an empty value is skipped";
  EXPECT_THAT(SetProtoStringField(spec, "nope", "x"),
              IsErrorWithMessage("field \"nope\" not found in quorix.ai.v1.JobSpec"));
  EXPECT_THAT(SetProtoStringField(spec, "public_ip", "x"), IsErrorKind<errors::InternalError>());
}

}  // namespace
}  // namespace quorix::cli::ai
