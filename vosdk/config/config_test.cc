#include "vosdk/config/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace vosdk::config {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

Config Decoded(std::string_view text) {
  Config c = NewConfig();
  quorix::Status s = DecodeConfig(text, c);
  EXPECT_THAT(s, IsOk()) << text;
  return c;
}

std::vector<std::string> ProfileNames(const quorix::Error& e) {
  const GetProfileError* kind = e.As<GetProfileError>();
  return kind ? kind->AvailableProfiles() : std::vector<std::string>{"<no GetProfileError>"};
}

TEST(ConfigTest, TheOnlyProfileIsTheDefaultWithoutWritingDefault) {
  Config c = Decoded("profiles:\n  solo:\n    endpoint: api.example.net\n");
  quorix::Result<std::shared_ptr<Profile>> p = c.GetDefaultProfile();
  ASSERT_THAT(p, IsOk());
  ASSERT_NE(*p, nullptr);
  EXPECT_EQ((*p)->name, "solo");
  EXPECT_EQ((*p)->endpoint, "api.example.net");
  EXPECT_EQ(c.default_profile, "");
}

TEST(ConfigTest, DefaultProfileFailures) {
  struct Case {
    std::string text;
    std::string message;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"profiles:\n  a: {}\n  b: {}\n",
       "config: get profile: malformed configuration: default profile is empty",
       {"a", "b"}},
      {"profiles: {}\n", "config: get profile: no profile configured", {}},
      {"default: \"\"\n", "config: get profile: no profile configured", {}},
      {"", "config: get profile: no profile configured", {}},
      {"default: prod\nprofiles:\n  dev: {}\n",
       "config: get profile: unknown profile \"prod\"",
       {"dev"}},
  };
  for (const Case& c : cases) {
    quorix::Result<std::shared_ptr<Profile>> p = Decoded(c.text).GetDefaultProfile();
    ASSERT_FALSE(p) << c.text;
    EXPECT_THAT(p, IsErrorWithMessage(c.message));
    EXPECT_THAT(p, IsErrorKind<ConfigError>());
    EXPECT_THAT(p, IsErrorKind<GetProfileError>());
    EXPECT_THAT(ProfileNames(p.error()), ::testing::UnorderedElementsAreArray(c.names)) << c.text;
  }
}

TEST(ConfigTest, ANamedProfileThatIsMissingIsABareGetProfileError) {
  Config c = Decoded("profiles:\n  a: {}\n  b: {}\n");
  quorix::Result<std::shared_ptr<Profile>> p = c.GetProfile("x\"y");
  EXPECT_THAT(p, IsErrorWithMessage("get profile: unknown profile \"x\\\"y\""));
  EXPECT_THAT(p, IsErrorKind<GetProfileError>());
  EXPECT_THAT(p, ::testing::Not(IsErrorKind<ConfigError>()));
  EXPECT_THAT(ProfileNames(p.error()), UnorderedElementsAre("a", "b"));
  // The names are those of the moment the error was made.
  c.profiles["later"] = nullptr;
  EXPECT_THAT(ProfileNames(p.error()), UnorderedElementsAre("a", "b"));
}

TEST(ConfigTest, AProfileWithoutAValueExistsButHoldsNoProfile) {
  for (const char* text :
       {"profiles:\n  empty:\n", "profiles:\n  empty: null\n", "profiles:\n  empty: ~\n"}) {
    Config c = Decoded(text);
    EXPECT_TRUE(c.HasProfile("empty")) << text;
    EXPECT_FALSE(c.HasProfile("other"));
    quorix::Result<std::shared_ptr<Profile>> p = c.GetProfile("empty");
    ASSERT_THAT(p, IsOk());
    EXPECT_EQ(*p, nullptr);
  }
}

TEST(ConfigTest, UnknownKeysAreIgnoredAtEveryLevel) {
  Config c = Decoded(
      "colour: blue\n"
      "default: p\n"
      "profiles:\n"
      "  p:\n"
      "    endpoint: e\n"
      "    auth-type: service account\n"
      "    future-key: [1, 2]\n"
      "    parent-id: project-1\n"
      "extra:\n"
      "  nested: {a: b}\n");
  ASSERT_NE(c.profiles["p"], nullptr);
  const Profile& p = *c.profiles["p"];
  EXPECT_EQ(p.endpoint, "e");
  EXPECT_EQ(p.auth_type, kAuthTypeServiceAccount);
  EXPECT_EQ(p.parent_id, "project-1");
}

TEST(ConfigTest, EveryKeyIsRead) {
  Config c = Decoded(
      "profiles:\n"
      "  all:\n"
      "    endpoint: 1\n    token-file: 2\n    token-endpoint: 3\n    auth-type: 4\n"
      "    federation-endpoint: 5\n    federation-id: 6\n    service-account-id: 7\n"
      "    public-key-id: 8\n    private-key: 9\n    private-key-file-path: 10\n"
      "    service-account-credentials-file-path: 11\n"
      "    federated-subject-credentials-file-path: 12\n    parent-id: 13\n    tenant-id: 14\n"
      "    impersonate-service-account-id: 15\n");
  const Profile& p = *c.profiles["all"];
  EXPECT_EQ(p, (Profile{"all", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                        "14", "15"}));
}

TEST(ConfigTest, ValuesOfTheWrongShapeAreDecodingErrors) {
  struct Case {
    std::string text, message;
  };
  for (const Case& c : std::vector<Case>{
           {"profiles:\n  p:\n    endpoint: [a, b]\n",
            "yaml: line 3: endpoint: cannot decode a sequence into a string"},
           {"profiles:\n  p:\n    endpoint:\n      x: y\n",
            "yaml: line 4: endpoint: cannot decode a mapping into a string"},
           {"- a\n- b\n",
            "yaml: line 1: top level: cannot decode a sequence into the configuration"},
           {"just text\n",
            "yaml: line 1: top level: cannot decode a string into the configuration"},
           {"default: [x]\n", "yaml: line 1: default: cannot decode a sequence into a string"},
           {"profiles: [x]\n",
            "yaml: line 1: profiles: cannot decode a sequence into a mapping of profiles"},
           {"profiles:\n  p: text\n",
            "yaml: line 2: profiles.p: cannot decode a string into a profile"},
           {"profiles:\n  p: {\n", "yaml: line 2, column 6: flow mapping without a closing brace"},
       }) {
    Config config = NewConfig();
    config.default_profile = "kept";
    EXPECT_THAT(DecodeConfig(c.text, config), IsErrorWithMessage(c.message)) << c.text;
    EXPECT_EQ(config.default_profile, "kept");
  }
}

// YAML writes a NUL as "\0", "\x00" or "\u0000"; a file can also hold bytes that are not
// UTF-8. Either is refused, naming where, and the configuration is left as it was.
// Texts that YAML refuses, some of which a lenient reader takes without a word (a quote left
// open runs over the next profile, the last of two profiles of one name wins): refused with
// the line and column of the fault, whatever the config held staying as it was. A quote
// left open is told where it opens: the lines after it are not indented as its text.
TEST(ConfigTest, TextsThatYamlRefusesAreRefusedWithTheirPlace) {
  struct Case {
    std::string name, text, error;
  };
  const std::string b = "    b:\n        endpoint: api.b\n";
  const Case cases[] = {
      {"unterminated double quote",
       "profiles:\n    a:\n        endpoint: \"api.example.invalid\n" + b,
       "yaml: line 3, column 19: double-quoted scalar without closing quote before line 4, "
       "which is not indented under its key"},
      {"unterminated single quote", "profiles:\n    a:\n        endpoint: 'api.a\n" + b,
       "yaml: line 3, column 19: single-quoted scalar without closing quote before line 4, "
       "which is not indented under its key"},
      {"a comment glued to a quoted value",
       "profiles:\n    a:\n        endpoint: \"api.example.invalid\"# comment\n",
       "yaml: line 3, column 40: "},
      {"a profile twice",
       "profiles:\n    a:\n        endpoint: api.a1\n" + b + "    a:\n        endpoint: api.a2\n",
       "yaml: line 6, column 5: key \"a\" given twice (first at line 2, column 5)"},
      {"a key twice", "default: a\ndefault: b\nprofiles: {}\n",
       "yaml: line 2, column 1: key \"default\" given twice"},
      {"unclosed flow collection", "profiles: {a: {endpoint: api.a}\n",
       "yaml: line 1, column 11: flow mapping without a closing brace"},
      {"tab as indentation", "profiles:\n    a:\n\tendpoint: api.a\n" + b, "yaml: line 3, column "},
      {"a second document", "profiles:\n" + b + "---\nprofiles: {}\n", "yaml: line 4, column 1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = NewConfig();
    config.default_profile = "kept";
    EXPECT_THAT(DecodeConfig(c.text, config), IsErrorWithMessage(::testing::StartsWith(c.error)));
    EXPECT_EQ(config.default_profile, "kept");
    EXPECT_THAT(config.profiles, IsEmpty());
  }
  // A byte that is not UTF-8, which YAML refuses too, is told by the profile and key that
  // hold it, at the byte; where no key that is read holds it, or the rest of the text is
  // refused too, by its place.
  Config config = NewConfig();
  EXPECT_THAT(DecodeConfig("profiles:\n    a:\n        endpoint: \"x\xff\"\n" + b, config),
              IsErrorWithMessage("profile \"a\": endpoint: line 3, column 21: the value is not "
                                 "valid UTF-8"));
  EXPECT_THAT(DecodeConfig("profiles:\n    b\xffx:\n        endpoint: x\n", config),
              IsErrorWithMessage("yaml: line 2, column 6: profile name \"b\\xffx\" is not valid "
                                 "UTF-8"));
  EXPECT_THAT(DecodeConfig("profiles:\n    a:\n        endpoint: \"x\xff\n" + b, config),
              IsErrorWithMessage("yaml: line 3, column 21: invalid leading UTF-8 octet: \\xff"));
  EXPECT_THAT(DecodeConfig("profiles:\n    a:\n        comment: x\xff\n" + b, config),
              IsErrorWithMessage("yaml: line 3, column 19: invalid leading UTF-8 octet: \\xff"));
  EXPECT_THAT(config.profiles, IsEmpty());
}

// A reader of text alone reads a merge key as a key named "<<" (the profile then had none
// of the base's keys, and calls went to the default endpoint) and a tagged value as its text
// (a !!binary endpoint as its base64): each is refused where it stands, not read as
// something else. A raw NUL is told as a NUL wherever it is.
TEST(ConfigTest, WhatWouldReadAsSomethingElseIsRefusedWithItsPlace) {
  using namespace std::string_literals;
  const std::string base = "profiles:\n    base: &b\n        endpoint: api.base\n";
  struct Case {
    std::string name, text, error;
  };
  const Case cases[] = {
      {"merge key in a flow mapping", base + "    e2e: {<<: *b}\n",
       "yaml: line 4, column 11: unsupported merge key \"<<\""},
      {"merge key in a block mapping", base + "    e2e:\n        <<: *b\n        tenant-id: t\n",
       "yaml: line 5, column 9: unsupported merge key \"<<\""},
      {"merge of a list", base + "    e2e:\n        <<: [*b, {parent-id: p}]\n",
       "yaml: line 5, column 9: unsupported merge key \"<<\""},
      {"merge key tagged", base + "    e2e:\n        !!merge x: *b\n",
       "yaml: line 5, column 9: unsupported merge key \"<<\""},
      {"binary", "profiles:\n    e2e:\n        endpoint: !!binary YXBpLmV2aWw=\n",
       "yaml: line 3, column 19: unsupported tag !!binary"},
      {"null with a text", "profiles:\n    e2e:\n        endpoint: !!null api.x\n",
       "yaml: line 3, column 19: unsupported tag !!null"},
      {"int", "profiles:\n    e2e:\n        parent-id: !!int 0x10\n",
       "yaml: line 3, column 20: unsupported tag !!int"},
      {"a local tag", "profiles:\n    e2e:\n        endpoint: !secret api.x\n",
       "yaml: line 3, column 19: unsupported tag !secret"},
      {"a text tag on a mapping", "profiles:\n    e2e: !!str\n        endpoint: api.x\n",
       "yaml: line 2, column 10: unsupported tag !!str"},
      {"a tagged profile name", "profiles:\n    !!binary ZTJl: {endpoint: api.x}\n",
       "yaml: line 2, column 5: unsupported tag !!binary"},
      {"a tagged default", "default: !!binary ZTJl\nprofiles: {}\n",
       "yaml: line 1, column 10: unsupported tag !!binary"},
      {"NUL before a letter", "profiles:\n    e2e:\n        endpoint: a\0m\n"s,
       "yaml: line 3, column 20: control characters are not allowed: \\x00"},
      {"NUL before the line end", "profiles:\n    e2e:\n        endpoint: a\0\n"s,
       "yaml: line 3, column 20: control characters are not allowed: \\x00"},
      {"NUL at the end", "profiles:\n    e2e:\n        endpoint: a\0"s,
       "yaml: line 3, column 20: control characters are not allowed: \\x00"},
      {"NUL before b", "profiles:\n    e2e:\n        endpoint: a\0b\n"s,
       "yaml: line 3, column 20: control characters are not allowed: \\x00"},
      {"NUL in a comment", "# a\0\nprofiles: [\n"s,
       "yaml: line 1, column 4: control characters are not allowed: \\x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = NewConfig();
    config.default_profile = "kept";
    EXPECT_THAT(DecodeConfig(c.text, config), IsErrorWithMessage(c.error));
    EXPECT_EQ(config.default_profile, "kept");
    EXPECT_THAT(config.profiles, IsEmpty());
  }
  // Tags that leave a node what it reads as, an alias of a whole profile, and a quoted
  // "<<", which is a key like any other, are read.
  Config c = Decoded(base +
                     "    e2e: !!map\n        endpoint: !!str ~\n        parent-id: ! 12\n"
                     "        \"<<\": *b\n    alias: *b\n");
  EXPECT_EQ(c.profiles["e2e"]->endpoint, "~");
  EXPECT_EQ(c.profiles["e2e"]->parent_id, "12");
  EXPECT_EQ(c.profiles["alias"]->endpoint, "api.base");
}

// What the file is written as reads back as the very configuration written: names and
// values that YAML would read otherwise plain, that it cannot hold raw, or a name too long
// to stand before its ":" (over 1,024 characters), which becomes an explicit key.
TEST(ConfigTest, WhatIsWrittenReadsBackAsWritten) {
  const std::vector<std::string> texts = {
      "plain",
      std::string(1024, 'a'),
      std::string(1025, 'a'),
      std::string(5000, 'z') + ": x",
      [] {
        std::string wide;
        for (int i = 0; i < 600; ++i) wide += "\xc3\xa9";
        return wide;
      }(),
      "x\x1b[2Jy",
      "c1\xc2\x80 nel\xc2\x85 ls\xe2\x80\xa8 bom\xef\xbb\xbf nc\xef\xbf\xbf",
      "-----BEGIN KEY-----\nAAA\xc2\x9f\n-----END KEY-----\n",
      "null",
      "? x",
      "a: b",
      "\"quoted\" 'twice'",
      " lead",
      "tab\there",
  };
  Config config = NewConfig();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto p = std::make_shared<Profile>();
    p->name = texts[i];
    for (const ProfileField& f : ProfileFields()) (*p).*f.member = texts[(i + 1) % texts.size()];
    config.profiles[texts[i]] = p;
  }
  config.profiles["empty"] = nullptr;
  config.default_profile = texts[2];
  ASSERT_THAT(CheckWritable(config), IsOk());
  const std::string text = EncodeConfig(config);
  Config read = NewConfig();
  ASSERT_THAT(DecodeConfig(text, read), IsOk()) << text;
  EXPECT_EQ(read.default_profile, config.default_profile);
  ASSERT_EQ(read.profiles.size(), config.profiles.size());
  for (const auto& [name, profile] : config.profiles) {
    SCOPED_TRACE(name.substr(0, 40));
    ASSERT_TRUE(read.profiles.contains(name));
    if (profile == nullptr) {
      EXPECT_EQ(read.profiles[name], nullptr);
    } else {
      ASSERT_NE(read.profiles[name], nullptr);
      EXPECT_EQ(*read.profiles[name], *profile);
    }
  }
}

// A value is told by its profile and key, and by where its fault stands.
TEST(ConfigTest, TextsThatCannotBePassedOnAreRefusedNamingTheProfileAndKey) {
  struct Case {
    std::string text, message;
  };
  std::vector<Case> cases = {
      {"default: \"a\\0b\"\n", "default: line 1, column 12: the value holds a NUL byte"},
      {"default: e\xff\n", "default: line 1, column 11: the value is not valid UTF-8"},
      // A name is told by its place as well: two names may look alike once escaped.
      {"profiles:\n  \"d\\x00ev\": {}\n",
       "yaml: line 2, column 5: profile name \"d\\x00ev\" holds a NUL byte"},
      {"profiles:\n  \xc3\xa9: {}\n  b\xffx:\n    endpoint: e\n",
       "yaml: line 3, column 4: profile name \"b\\xffx\" is not valid UTF-8"},
      {"profiles:\n  dev:\n    token-file: \"/etc/hostname\\0/x\"\n",
       "profile \"dev\": token-file: line 3, column 31: the value holds a NUL byte"},
      {"profiles:\n  dev:\n    parent-id: \"project-e00\\u0000x\"\n",
       "profile \"dev\": parent-id: line 3, column 28: the value holds a NUL byte"},
      {"profiles:\n  dev:\n    parent-id: project-\xff\n",
       "profile \"dev\": parent-id: line 3, column 24: the value is not valid UTF-8"},
      {"profiles:\n  ok: {}\n  dev:\n    endpoint: api\xc3\n",
       "profile \"dev\": endpoint: line 4, column 18: the value is not valid UTF-8"},
      // The byte itself, wherever it stands in the value: far into a plain one, in a block
      // scalar below its header, on a later line of a quoted one.
      {"default: a\nprofiles:\n    a:\n        endpoint: api.exa\xffmple\n",
       "profile \"a\": endpoint: line 4, column 26: the value is not valid UTF-8"},
      {"profiles:\n    a:\n        parent-id: p\n        endpoint: |\n\n          api.ex\xff"
       "a\n",
       "profile \"a\": endpoint: line 6, column 17: the value is not valid UTF-8"},
      {"profiles:\n    a:\n        endpoint: >-  # \xfe\n          api\n          ex\xff\n",
       "profile \"a\": endpoint: line 5, column 13: the value is not valid UTF-8"},
      {"profiles:\n  a:\n    endpoint: \"api\n      .ex\\x00\"\n",
       "profile \"a\": endpoint: line 4, column 10: the value holds a NUL byte"},
      {"profiles:\n  a:\n    endpoint: &e !!str \"\\\\0\\0\"\n",
       "profile \"a\": endpoint: line 3, column 28: the value holds a NUL byte"},
  };
  // Every key is judged, not only those that name files.
  for (const ProfileField& f : ProfileFields()) {
    cases.push_back({"profiles:\n  p:\n    " + std::string(f.key) + ": \"v\\0\"\n",
                     "profile \"p\": " + std::string(f.key) + ": line 3, column " +
                         std::to_string(std::string_view(f.key).size() + 9) +
                         ": the value holds a NUL byte"});
  }
  for (const Case& c : cases) {
    Config config = NewConfig();
    config.default_profile = "kept";
    EXPECT_THAT(DecodeConfig(c.text, config), IsErrorWithMessage(c.message)) << c.text;
    EXPECT_EQ(config.default_profile, "kept");
    EXPECT_THAT(config.profiles, IsEmpty());
  }
  // A key the model does not know is not read, so its value is not judged either.
  Config c = Decoded("profiles:\n  dev:\n    comment: \"a\\0b\"\n    endpoint: e\n");
  EXPECT_EQ(c.profiles["dev"]->endpoint, "e");
}

TEST(ConfigTest, CheckWritableRefusesWhatDecodingWouldRefuse) {
  Config c = NewConfig();
  c.profiles["dev"] = std::make_shared<Profile>(Profile{.name = "dev", .endpoint = "api"});
  EXPECT_THAT(CheckWritable(c), IsOk());
  c.profiles["dev"]->token_file = std::string("/etc/hostname\0/x", 16);
  EXPECT_THAT(CheckWritable(c),
              IsErrorWithMessage("profile \"dev\": token-file: the value holds a NUL byte"));
  c.profiles["dev"]->token_file.clear();
  c.default_profile = "d\xff";
  EXPECT_THAT(CheckWritable(c), IsErrorWithMessage("default: the value is not valid UTF-8"));
}

TEST(ConfigTest, EmptyDocumentsHoldNothing) {
  for (const char* text : {"", "# only a comment\n", "~\n", "null\n", "---\n"}) {
    Config c = Decoded(text);
    EXPECT_EQ(c.default_profile, "") << text;
    EXPECT_THAT(c.profiles, IsEmpty()) << text;
  }
}

TEST(ConfigTest, DecodingIntoAConfigReplacesWhatTheTextHoldsAndKeepsTheRest) {
  Config c = Decoded("default: a\nprofiles:\n  a:\n    endpoint: old\n  b:\n    endpoint: b\n");
  ASSERT_THAT(DecodeConfig("profiles:\n  a:\n    tenant-id: t\n  c: {}\n", c), IsOk());
  EXPECT_EQ(c.default_profile, "a");
  EXPECT_EQ(c.profiles["a"]->endpoint, "");
  EXPECT_EQ(c.profiles["a"]->tenant_id, "t");
  EXPECT_EQ(c.profiles["b"]->endpoint, "b");
  EXPECT_EQ(c.profiles["c"]->name, "c");
}

TEST(ConfigTest, EncodeLaysOutTheFile) {
  Config c = NewConfig();
  EXPECT_EQ(EncodeConfig(c), "profiles: {}\n");
  c.default_profile = "prod";
  c.profiles["prod"] = std::make_shared<Profile>(
      Profile{.name = "prod",
              .endpoint = "api.example.net",
              .auth_type = "service account",
              .service_account_id = "serviceaccount-1",
              .private_key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
              .parent_id = "project-1"});
  c.profiles["a-empty"] = std::make_shared<Profile>(Profile{.name = "a-empty"});
  c.profiles["b-null"] = nullptr;
  EXPECT_EQ(EncodeConfig(c),
            "default: prod\n"
            "profiles:\n"
            "    a-empty: {}\n"
            "    b-null: null\n"
            "    prod:\n"
            "        endpoint: api.example.net\n"
            "        auth-type: service account\n"
            "        service-account-id: serviceaccount-1\n"
            "        private-key: |\n"
            "            -----BEGIN PRIVATE KEY-----\n"
            "            AAAA\n"
            "            -----END PRIVATE KEY-----\n"
            "        parent-id: project-1\n");
  Config back = Decoded(EncodeConfig(c));
  EXPECT_EQ(back.default_profile, "prod");
  EXPECT_EQ(*back.profiles["prod"], *c.profiles["prod"]);
  EXPECT_EQ(*back.profiles["a-empty"], *c.profiles["a-empty"]);
  EXPECT_TRUE(back.profiles.contains("b-null"));
  EXPECT_EQ(back.profiles["b-null"], nullptr);
}

TEST(ConfigTest, ProfileLogFormShowsFifteenKeysAndNeverTheInlineKey) {
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger logger(handler);
  Profile p{.name = "prod", .endpoint = "e", .private_key = "SECRET-PEM", .tenant_id = "t"};
  logger.Debug("loaded profile", {{"profile", ProfileLogValue(&p)}});
  ASSERT_EQ(handler->Lines().size(), 1u);
  const std::string line = handler->Lines()[0];
  EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET")));
  EXPECT_THAT(line, ::testing::Not(HasSubstr("private-key=")));
  EXPECT_THAT(line,
              HasSubstr("profile.name=prod profile.endpoint=e profile.federation-endpoint=\"\" "
                        "profile.federation-id=\"\" "
                        "profile.service-account-id=\"\" profile.public-key-id=\"\" "
                        "profile.private-key-file-path=\"\" "
                        "profile.service-account-credentials-file-path=\"\" "
                        "profile.federated-subject-credentials-file-path=\"\" "
                        "profile.auth-type=\"\" profile.parent-id=\"\" profile.tenant-id=t "
                        "profile.token-file=\"\" "
                        "profile.token-endpoint=\"\" profile.impersonate-service-account-id=\"\""));
}

}  // namespace
}  // namespace vosdk::config
