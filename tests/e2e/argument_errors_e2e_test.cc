// Words of the command line in errors, through the real binary: a pasted key or any long
// word shows in an error as the start of its first line at most (an ID of one line shows
// whole), a secret's value never (the value of the private key in `config set`, a secret
// flag's value, a bare word given to a command that takes a secret), and the user can
// still tell which argument was wrong. Every case fails before anything is sent or written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/platform_fixture.h"

namespace quorix::e2e::argument_errors {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kProject[] = "project-e00args0001";

// A key as `$(cat key.pem)` gives it: its first line is a header, then the key itself.
const std::string kBody =
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj\n"
    "MzEfYyjiWA4R4/M2bS1GB4t7NXp98C3SC6dVMvDuictGeurT8jNbvJZHtCSuYEvu\n";
const std::string kPem = "-----BEGIN PRIVATE KEY-----\n" + kBody + "-----END PRIVATE KEY-----";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ArgumentErrorsTest : public FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  // No line of the key's body, nor its end, anywhere in what the run printed.
  static void ExpectNoKeyText(const RunResult& r) {
    for (const std::string& part : {std::string("MIIEvQIBADAN"), std::string("MzEfYyjiWA4R"),
                                    std::string("END PRIVATE KEY")}) {
      EXPECT_THAT(r.err + r.out, ::testing::Not(HasSubstr(part))) << r.err;
    }
  }
};

TEST_F(ArgumentErrorsTest, APastedKeyNeverShowsAndTheArgumentIsStillNamed) {
  const std::string config = cli_.HomePath(".quorix/config.yaml");
  const std::string before = ReadWhole(config);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // the whole first line
  };
  const Case cases[] = {
      // The private key's place: nothing of the value, and how to give it.
      {{"config", "set", "private-key", kPem},
       2,
       "Error: the value of \"private-key\" begins with \"-\" and cannot be read as flags: give "
       "it after \"--\" (its text is not shown)"},
      // Another key's value: the start of its first line, which is the header.
      {{"config", "set", "parent-id", kPem},
       2,
       "Error: bad flag syntax: -----BEGIN PRIVATE KEY-----..."},
      {{kPem}, 2, "Error: unknown flag -----BEGIN PRIVATE KEY-----... for \"quorix\""},
      {{"vpc", "network", "list", "--page-size", kPem},
       2,
       "Error: invalid argument \"-----BEGIN PRIVATE KEY-----\"... for \"--page-size\" flag: "
       "parsing \"-----BEGIN PRIVATE KEY-----\"...: invalid syntax"},
      // A secret flag's value stays out, and so does its decoder's word on it.
      {{"kms", "symmetric-crypto", "encrypt", "--plaintext", kPem},
       2,
       "Error: invalid argument for \"--plaintext\" flag: illegal base64 data at input byte 0"},
      // A request document: where it stops being JSON, without the document's line, and the
      // reader's message without the refused value of a request that holds secrets.
      {{"kms", "symmetric-crypto", "encrypt",
        "{\"key_id\": \"kmssymmetrickey-e00k\", \"plaintext\": \"" + kBody.substr(0, 64) +
            "\" ,, }"},
       2,
       "Error: read protojson from positional arguments: line 1, column 117: expected a member "
       "name in double quotes, found \",\""},
      {{"kms", "symmetric-crypto", "encrypt", "{\"plaintext\": \"!" + kBody.substr(0, 64) + "\"}"},
       2,
       "Error: read protojson from positional arguments: 1:15: plaintext: invalid value "
       "**HIDDEN** for type TYPE_BYTES"},
      // A bare word for a command that takes a secret (the static key's token).
      {{"iam", "static-key", "revoke", kBody.substr(0, 64)},
       3,
       "Error: unexpected argument (its text is not shown): revoke takes no ID, only input data "
       "(json or yaml); use --token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    ExpectNoKeyText(r);
  }
  EXPECT_THAT(platform_->Calls(), IsEmpty());
  EXPECT_EQ(ReadWhole(config), before) << "nothing is written";

  // After "--" the key is a value like any other, and stored whole.
  RunResult r = cli_.Run({"config", "set", "private-key", "--", kPem});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ExpectNoKeyText(r);
  r = cli_.Run({"config", "get", "private-key"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kPem + "\n");
}

// Long and many-line words: the start of the first line, so the argument is recognisable;
// an ID, one line, whole.
TEST_F(ArgumentErrorsTest, LongWordsShowTheStartOfTheirFirstLine) {
  const std::string longer = "vpcnetwork-e00" + std::string(60, 'a');
  const std::string lines = "vpcnetwork-e00first\nsecond line";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {{"vpc", "network", "get", lines, "--id", "vpcnetwork-e00b"},
       3,
       "Error: ids from positional arguments and from flag are different: "
       "\"vpcnetwork-e00first\"... and \"vpcnetwork-e00b\""},
      {{"vpc", "network", "get-by-name", lines},
       3,
       "Error: unexpected argument \"vpcnetwork-e00first\"...: get-by-name takes no ID, only "
       "input data (json or yaml); use --name"},
      // A value's own error that quotes a piece of a later line is left out.
      {{"vpc", "network", "list", "--timeout", "1x\nsecond line"},
       2,
       "Error: invalid argument \"1x\"... for \"--timeout\" flag"},
      {{"vpc", longer},
       2,
       "Error: unknown command \"vpcnetwork-e00" + std::string(26, 'a') +
           "\"... for \"quorix vpc\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2 % c.args.size()]);
    RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("second line")));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr(std::string(27, 'a'))));
  }
  // An ID is one line however long, and shows whole: a cut one is not the ID typed.
  RunResult r = cli_.Run({"vpc", "network", "get", longer, "--id", "vpcnetwork-e00b"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Error: ids from positional arguments and from flag are different: \"" + longer +
                "\" and \"vpcnetwork-e00b\"");
  EXPECT_THAT(platform_->Calls(), IsEmpty());
}

// After "--" a word is an argument, a flag's form or not: on the command line it is the
// ID the request asks for, and in `help` the words before it still name the page shown,
// as `WORDS --help` shows it; before "--" such a word is an unknown flag in both.
TEST_F(ArgumentErrorsTest, AfterTheEndOfFlagsAWordIsAnArgumentOnTheLineAndInHelp) {
  compute::v1::Disk disk;
  disk.mutable_metadata()->set_id("--x");
  disk.mutable_metadata()->set_parent_id(kProject);
  disk.mutable_metadata()->set_name("dashed");
  platform_->Put(disk);
  RunResult r =
      cli_.Run({"compute", "disk", "get", "--format", "jsonpath={.metadata.name}", "--", "--x"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "dashed\n");
  const auto gets = platform_->Calls("/quorix.compute.v1.DiskService/Get");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(static_cast<const compute::v1::GetDiskRequest&>(*gets[0].request).id(), "--x");

  const RunResult page = cli_.Run({"compute", "disk", "get", "--help"});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  for (const std::vector<std::string>& help :
       std::vector<std::vector<std::string>>{{"help", "compute", "disk", "get", "--", "--x"},
                                             {"help", "compute", "disk", "get", "--", "-x", "--y"},
                                             {"help", "--", "compute", "disk", "get"}}) {
    SCOPED_TRACE(::testing::PrintToString(help));
    r = cli_.Run(help);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, page.out);
    EXPECT_THAT(r.err, IsEmpty());
  }
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"help", "compute", "disk", "get", "--x"}, {"compute", "disk", "get", "--x"}}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    r = cli_.Run(line);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr("unknown flag"));
  }
}

}  // namespace
}  // namespace quorix::e2e::argument_errors
