#include "cli/commands/ai/values/volume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

TEST(ParseVolumeTest, ReadsSourcePathAndMode) {
  struct Case {
    std::string text;
    std::string source, container_path, mode;
  };
  const Case cases[] = {
      {"fs-data:/mnt", "fs-data", "/mnt", "rw"},
      {"fs-data:/mnt:READ_ONLY", "fs-data", "/mnt", "READ_ONLY"},
      {"computedisk-e00x:/data:ro", "computedisk-e00x", "/data", "ro"},
      {"d:/m:rw", "d", "/m", "rw"},
      {"d:/m:READ_WRITE", "d", "/m", "READ_WRITE"},
      {"s3:/x", "s3", "/x", "rw"},
  };
  for (const Case& c : cases) {
    auto volume = ParseVolume(c.text);
    ASSERT_THAT(volume, IsOk()) << c.text;
    EXPECT_EQ(volume->source, c.source) << c.text;
    EXPECT_EQ(volume->container_path, c.container_path) << c.text;
    EXPECT_EQ(volume->mode, c.mode) << c.text;
    EXPECT_EQ(volume->source_path, "");
    EXPECT_FALSE(volume->s3) << c.text;
  }
}

TEST(ParseVolumeTest, RefusesOtherTexts) {
  for (std::string_view text : {"fs-data:/mnt:RO", ":/mnt", "a:b:c:d", "fs-data",
                                "fs-data:", "fs-data:/mnt:", "", "fs-data:/mnt:rw:ro"}) {
    auto volume = ParseVolume(text);
    EXPECT_THAT(volume, IsErrorWithMessage("invalid volume format")) << text;
    EXPECT_THAT(volume, IsErrorKind<errors::InvalidArgumentError>()) << text;
  }
}

TEST(ParseS3VolumeTest, ReadsBucketPathModeProfileAndSelector) {
  struct Case {
    std::string text;
    std::string bucket, container_path, mode, profile, selector, secret_id, version_id;
  };
  const Case cases[] = {
      {"s3://bucket:/data", "bucket", "/data", "rw", "", "", "", ""},
      {"s3://bucket/:/data", "bucket", "/data", "rw", "", "", "", ""},
      {"s3://data:/mnt:ro", "data", "/mnt", "ro", "", "", "", ""},
      {"s3://data:/mnt:ro:ro", "data", "/mnt", "ro", "ro", "", "", ""},
      {"s3://data:/mnt:prod", "data", "/mnt", "rw", "prod", "", "", ""},
      {"s3://data:/mnt:READ_ONLY:prod", "data", "/mnt", "READ_ONLY", "prod", "", "", ""},
      // A mode word before "@" is a profile.
      {"s3://data:/mnt:rw@sel", "data", "/mnt", "rw", "rw", "sel", "", ""},
      {"s3://data:/mnt:rob", "data", "/mnt", "rw", "rob", "", "", ""},
      {"s3://data:/mnt:ro:prod@db-creds", "data", "/mnt", "ro", "prod", "db-creds", "", ""},
      {"s3://bucket:/data:prod@kcsec-1@kcsecver-2", "bucket", "/data", "rw", "prod",
       "kcsec-1@kcsecver-2", "kcsec-1", "kcsecver-2"},
      {"s3://bucket:/data:prod@kcsecver-2", "bucket", "/data", "rw", "prod", "kcsecver-2", "",
       "kcsecver-2"},
      {"s3://bucket:/data:prod@kcsec-1", "bucket", "/data", "rw", "prod", "kcsec-1", "kcsec-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto volume = ParseVolume(c.text);
    ASSERT_THAT(volume, IsOk());
    EXPECT_EQ(volume->source, "");
    EXPECT_EQ(volume->source_path, "");
    EXPECT_EQ(volume->container_path, c.container_path);
    EXPECT_EQ(volume->mode, c.mode);
    ASSERT_TRUE(volume->s3);
    S3Config want;
    want.bucket = c.bucket;
    want.profile = c.profile;
    want.keepcask_secret_selector = c.selector;
    want.keepcask_secret_id = c.secret_id;
    want.keepcask_secret_version_id = c.version_id;
    EXPECT_EQ(*volume->s3, want);
  }
}

TEST(ParseS3VolumeTest, RefusesOtherTexts) {
  const std::string format =
      "invalid S3 volume format, expected s3://BUCKET:/container_path[:mode[:profile]]";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"s3://bucket/prefix:/data", format},
      {"s3://", format},
      {"s3://bucket", format},
      {"s3://:/data", format},
      {"s3://bucket:", format},
      {"s3://bucket:/data:@sel", format},
      {"s3://bucket:/data:rw:prod:extra", format},
      {"s3://bucket:/data:prod@", format},
      {"s3://bucket:/data:prod@kcsec-1@x",
       "invalid secret reference \"kcsec-1@x\": expected kcsec-<id> or kcsecver-<id>"},
      {"s3://bucket:/data:prod@kcsecver-2@kcsec-1",
       "invalid secret reference \"kcsecver-2@kcsec-1\": expected secret id before @"},
      {"s3://bucket:/data:prod@kcsec-1@",
       "invalid secret reference \"kcsec-1@\": expected kcsec-<id>@kcsecver-<id>"},
  };
  for (const Case& c : cases) {
    auto volume = ParseVolume(c.text);
    EXPECT_THAT(volume, IsErrorWithMessage(c.message)) << c.text;
    EXPECT_THAT(volume, IsErrorKind<errors::InvalidArgumentError>()) << c.text;
  }
}

// Flag values may be long (a script's generated path); parsing one must not exhaust the stack.
TEST(ParseVolumeTest, LongTextsParseWithoutExhaustingTheStack) {
  const std::string long_text(1 << 20, 'a');
  auto volume = ParseVolume("s3://" + long_text + ":/" + long_text + ":ro:" + long_text);
  ASSERT_THAT(volume, IsOk());
  EXPECT_EQ(volume->s3->bucket.size(), long_text.size());
  EXPECT_EQ(volume->s3->profile.size(), long_text.size());
  EXPECT_THAT(ParseVolume(long_text + ":/" + long_text), IsOk());
  EXPECT_THAT(ParseVolume(long_text), IsErrorWithMessage("invalid volume format"));
}

}  // namespace
}  // namespace quorix::cli::ai
