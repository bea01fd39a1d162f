#include "cli/terminal/interactive/interactive_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/testdata/input_fixture.pb.h"
#include "quorix/common/v1/metadata.pb.h"

namespace quorix::cli::interactive {
namespace {

using ::quorix::cli::inputtest::CreateInstanceRequest;
using ::quorix::cli::inputtest::Disk;
using ::quorix::cli::inputtest::InstanceSpec;
using ::quorix::cli::inputtest::Scalars;
using ::quorix::cli::inputtest::Small;
using ::quorix::cli::inputtest::Tier;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kDown[] = "\x1b[B";
constexpr char kClear[] = "\x15";  // Ctrl+U: the default out of the line

// Runs the editor over a scripted input; the command's output and error streams are kept.
class EditorTest : public ::testing::Test {
 protected:
  Status Edit(google::protobuf::Message* request, std::string script) {
    in_.str(std::move(script));
    cmd_.SetIn(&in_);
    cmd_.SetOut(&out_);
    cmd_.SetErr(&err_);
    // The prompts are steps of a run, which reads the flags the command has by then.
    testing_tree::StepRun run(cmd_, testing_tree::RootContext(cmd_.TreeContext()));
    return InteractiveInput(run.run, request, format_);
  }
  static std::string Down(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kDown;
    return s;
  }

  Command cmd_{"create"};
  io::OutputFormat format_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(EditorTest, ACreateRequestFromMetadataToTheActionMenu) {
  cmd_.SetShort("Create an instance.");
  CreateInstanceRequest request;
  request.mutable_metadata()->set_parent_id("project-e00one");  // from the profile
  std::string script;
  // metadata: parent-id keeps the default, name, labels.
  script +=
      "\n"
      "my-vm\n"
      "env=dev\n";
  // spec, required pass: platform, tier (no zero value offered), sole.
  script += "cpu-e2\n" + Down(1) + "\n" + "x\n";
  script += "y\n";  // the optional fields too
  // boot-disk (required and still empty): its name and size.
  script +=
      "d1\n"
      "20\n";
  // hostname, note (an empty answer sets ""), preemptible (true, the second item).
  script +=
      "host\n"
      "\n" +
      Down(1) + "\n";
  // network-interfaces: one element, no more.
  script +=
      "y\n"
      "subnet-1\n"
      "\n"
      "n\n";
  // secondary-disks: add b, add a, delete b, end.
  script += "y\n" + Down(1) +
            "\n"
            "b\n"
            "bd\n"
            "\n";
  script += Down(1) +
            "\n"
            "a\n"
            "ad\n"
            "5\n";
  script += Down(3) + "\n" + Down(1) + "\n";
  script += "\n";
  // gpu: a message that stands as a value when empty.
  script += "y\n";
  // source: snapshot-id; placement: do not set any; stop-timeout.
  script += Down(1) +
            "\n"
            "snap-1\n" +
            Down(2) +
            "\n"
            "90s\n";
  // validate-only: keep false; then Apply.
  script +=
      "\n"
      "\n";
  ASSERT_THAT(Edit(&request, script), IsOk()) << out_.str();

  EXPECT_EQ(request.metadata().parent_id(), "project-e00one");
  EXPECT_EQ(request.metadata().name(), "my-vm");
  EXPECT_EQ(request.metadata().labels().at("env"), "dev");
  const InstanceSpec& spec = request.spec();
  EXPECT_EQ(spec.platform(), "cpu-e2");
  EXPECT_EQ(spec.tier(), inputtest::PREMIUM);
  EXPECT_EQ(spec.sole(), "x");
  EXPECT_EQ(spec.boot_disk().name(), "d1");
  EXPECT_EQ(spec.boot_disk().size_gibibytes(), 20);
  EXPECT_EQ(spec.hostname(), "host");
  EXPECT_TRUE(spec.has_note());
  EXPECT_EQ(spec.note(), "");
  EXPECT_TRUE(spec.preemptible());
  ASSERT_EQ(spec.network_interfaces_size(), 1);
  EXPECT_EQ(spec.network_interfaces(0).subnet_id(), "subnet-1");
  ASSERT_EQ(spec.secondary_disks().size(), 1u);
  EXPECT_EQ(spec.secondary_disks().at("a").name(), "ad");
  EXPECT_EQ(spec.secondary_disks().at("a").size_gibibytes(), 5);
  EXPECT_TRUE(spec.has_gpu());
  EXPECT_EQ(spec.snapshot_id(), "snap-1");
  EXPECT_EQ(spec.placement_case(), InstanceSpec::PLACEMENT_NOT_SET);
  EXPECT_EQ(spec.stop_timeout().seconds(), 90);
  EXPECT_TRUE(in_.eof() || in_.peek() == EOF) << "unused input";

  const std::string out = out_.str();
  EXPECT_THAT(out, HasSubstr("Create an instance.\n\n"));
  EXPECT_THAT(out, HasSubstr("parent-id (required) (string): project-e00one"));
  EXPECT_THAT(out, HasSubstr("name (string): my-vm"));
  EXPECT_THAT(out, HasSubstr("labels (map) string=string[,string=string]: env=dev"));
  EXPECT_THAT(out, HasSubstr("Populate required fields\n"));
  EXPECT_THAT(out, HasSubstr("tier (required) (enum): PREMIUM"));
  EXPECT_THAT(out, HasSubstr("Do you want to populate the optional fields? [y/N]: "));
  EXPECT_THAT(out, HasSubstr("Do you want to populate the network-interfaces message ? [Y/n]: "));
  EXPECT_THAT(out, HasSubstr("subnet-id (required) (string): subnet-1"));
  EXPECT_THAT(out, HasSubstr("Add another entry to the network-interfaces list? [Y/n]: "));
  EXPECT_THAT(out, HasSubstr("Do you want to populate the \"secondary_disks\" map ? [Y/n]: "));
  EXPECT_THAT(out, HasSubstr("Choose the key: b"));
  EXPECT_THAT(out, HasSubstr("Select one of (source (required)): snapshot-id (string)"));
  EXPECT_THAT(out, HasSubstr("Select one of (placement): do not set any"));
  EXPECT_THAT(out, HasSubstr("stop-timeout (duration) 2m30s: 90s"));
  EXPECT_THAT(out, HasSubstr("\nResource will be created:\n\n"));
  EXPECT_THAT(out, HasSubstr("Select an action: Apply"));
  // Never asked: identifier, resource version, output-only, deprecated, lists of enums.
  for (const char* hidden :
       {"id (string)", "resource-version", "created-at", "old-field", "status-text", "tiers"}) {
    EXPECT_THAT(out, Not(HasSubstr(std::string("✔ ") + hidden))) << hidden;
    EXPECT_THAT(out, Not(HasSubstr(std::string("\n") + hidden))) << hidden;
  }
  EXPECT_THAT(err_.str(), HasSubstr("Note: You can use the contents of a file for a string field "
                                    "by prefixing the value with 'file:'. Example:\n"
                                    "cloud-init-user-data (string): file: ~/tmp/user_data.txt\n"));
  EXPECT_THAT(out + err_.str(), Not(HasSubstr("\x1b[")));  // colour off: no escapes at all
}

TEST_F(EditorTest, DecliningTheOptionalFieldsKeepsThemAsTheFlagsSetThem) {
  CreateInstanceRequest request;
  request.mutable_spec()->set_hostname("from-flag");
  request.mutable_spec()->set_platform("p");
  request.mutable_spec()->set_tier(inputtest::STANDARD);
  request.mutable_spec()->set_sole("s");
  request.mutable_spec()->mutable_boot_disk()->set_name("b");
  std::string script = "\n\n\n";  // metadata: parent-id, name, labels left empty
  script +=
      "\n"
      "\n"
      "\n";         // platform, tier and sole keep their values
  script += "n\n";  // no optional fields
  script +=
      "\n"
      "\n";  // validate-only, Apply
  // parent-id is required: the empty line is refused, and the script ends there.
  ASSERT_THAT(Edit(&request, script), IsErrorKind<PromptEndOfInput>());
  EXPECT_THAT(out_.str(), HasSubstr(">> could not parse string value: empty string"));

  request.mutable_metadata()->set_parent_id("project-e00one");
  out_.str("");
  ASSERT_THAT(Edit(&request, script), IsOk()) << out_.str();
  EXPECT_EQ(request.spec().hostname(), "from-flag");
  EXPECT_FALSE(request.metadata().has_created_at());
  EXPECT_THAT(out_.str(), Not(HasSubstr("hostname (string)")));
}

TEST_F(EditorTest, AbortIsACancellationAndCorrectAsksEverythingAgain) {
  Disk disk;
  Status aborted = Edit(&disk,
                        "a\n"
                        "1\n" +
                            Down(2) + "\n");
  EXPECT_THAT(aborted, IsErrorKind<errors::CancelledByUserError>());
  EXPECT_THAT(aborted, IsErrorWithMessage("cancelled by the user"));

  Disk again;
  // The second round offers the first round's answers; a blank before the number is refused.
  const std::string script =
      "a\n"
      "1\n" +
      Down(1) + "\n" + "\n" + std::string(kClear) + " 2\n" + std::string(kClear) + "2\n" + "\n";
  ASSERT_THAT(Edit(&again, script), IsOk()) << out_.str();
  EXPECT_EQ(again.name(), "a");
  EXPECT_EQ(again.size_gibibytes(), 2);
  EXPECT_THAT(out_.str(), HasSubstr("name (string): a\n"));
  EXPECT_THAT(out_.str(), HasSubstr(">> could not parse int64 value:  2"));
}

TEST_F(EditorTest, APromptFailureAtAFieldIsAnInternalError) {
  Disk disk;
  const Status s = Edit(&disk, "ab\x03");
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s, IsErrorKind<PromptInterrupted>());
  EXPECT_THAT(s, IsErrorWithMessage("^C"));
  EXPECT_EQ(disk.name(), "");
}

TEST_F(EditorTest, SmallBehaviours) {
  Small small;
  small.set_tier(inputtest::PREMIUM);
  small.mutable_flag_like();
  small.add_disks()->set_name("one");
  small.add_disks()->set_name("two");
  (*small.mutable_disk_map())["b"].set_name("bee");
  (*small.mutable_disk_map())["a"].set_name("ay");
  small.set_s("keep");
  std::string script;
  script += "\n";  // tier: the zero value, first in the list
  script +=
      "n\n"
      "y\n";  // flag-like: not populated, but cleared
  script +=
      "y\n"
      "n\n"
      "n\n"
      "y\n"
      "\n"
      "\n";  // disks: keep 0 and 1, add one left empty
  script += "y\n" + Down(2) +
            "\n"
            "\n";  // disk-map: update, the first key (a)
  script += std::string(kClear) +
            "new-ay\n"
            "\n";                        // a's name and size
  script += "\n";                        // end editing
  script += std::string(kClear) + "\n";  // s: erased and left empty
  script += "\n";                        // Apply
  ASSERT_THAT(Edit(&small, script), IsOk()) << out_.str();
  EXPECT_EQ(small.tier(), inputtest::PREMIUM);
  EXPECT_FALSE(small.has_flag_like());
  ASSERT_EQ(small.disks_size(), 2);
  EXPECT_EQ(small.disk_map().at("a").name(), "new-ay");
  EXPECT_EQ(small.disk_map().at("b").name(), "bee");
  EXPECT_EQ(small.s(), "keep");
  const std::string out = out_.str();
  EXPECT_THAT(out, HasSubstr("Do you want to clear the flag-like message ? [y/N]: "));
  EXPECT_THAT(out, HasSubstr("Change values for the 0 element of the disks list [Y/n]: "));
  EXPECT_THAT(out, HasSubstr("Change values for the 1 element of the disks list [Y/n]: "));
  EXPECT_THAT(out, HasSubstr("Add another entry to the disks list? [Y/n]: "));
  EXPECT_THAT(
      out, HasSubstr("Choose an action for the disk-map (map) string=message[,string=message] map: "
                     "Update existing key-value pair"));
  EXPECT_THAT(out, HasSubstr("Choose the key: a"));
  EXPECT_THAT(out, HasSubstr("disk-map-a-name (string): new-ay"));
}

TEST_F(EditorTest, AFlagsHelpTextIsShownBeforeItsField) {
  std::string name_flag;
  cmd_.Flags().StringVar(&name_flag, "name", "", "Name of the disk.");
  Disk disk;
  ASSERT_THAT(Edit(&disk,
                   "x\n"
                   "\n"
                   "\n"),
              IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("Name of the disk.\n✔ name (string): x"));
}

TEST(LabelTest, FlagNames) {
  EXPECT_EQ(FlagName({"network_interfaces", "0", "subnet_id"}), "network-interfaces-0-subnet-id");
  EXPECT_EQ(FlagName({"metadata", "parent_id"}), "parent-id");
  EXPECT_EQ(FlagName({"spec", "bootDisk", "sizeGiB2"}), "boot-disk-size-gi-b2");
  EXPECT_EQ(FlagName({"labels", "My Key.x"}), "labels-my-key-x");
  EXPECT_EQ(FlagName({}), "");
}

TEST(LabelTest, TagsAndLabels) {
  const auto* s = Scalars::descriptor();
  const auto label = [&](const char* name) {
    return LabelFromField({}, *s->FindFieldByName(name));
  };
  EXPECT_EQ(label("i32s"), "i32s (list) int32[,int32]");
  EXPECT_EQ(label("ats"), "ats (list) timestamp[,timestamp]");
  EXPECT_EQ(label("sizes"), "sizes (map) string=int64[,string=int64]");
  EXPECT_EQ(label("at"), "at (timestamp) 2006-01-02T15:04:05+07:00");
  EXPECT_EQ(label("wait"), "wait (duration) 2m30s");
  EXPECT_EQ(label("extra"), "extra (protobuf.Any)");
  EXPECT_EQ(label("flag_like"), "flag-like (meaningful_empty) (bool)");
  EXPECT_EQ(label("maybe"), "maybe (optional) (string)");
  EXPECT_EQ(label("required_s"), "required-s (required) (string)");
  EXPECT_EQ(label("nested"), "nested (message)");
  EXPECT_EQ(label("sfx64"), "sfx64 (sfixed64)");
  const auto* spec = InstanceSpec::descriptor();
  EXPECT_EQ(LabelFromOneof({}, *spec->FindOneofByName("source")), "source (required)");
  EXPECT_EQ(LabelFromOneof({"spec"}, *spec->FindOneofByName("placement")), "placement");
  EXPECT_EQ(LabelFromField({}, *spec->FindFieldByName("sole")), "sole (required) (string)");
  const auto* md = ::quorix::common::v1::ResourceMetadata::descriptor();
  EXPECT_EQ(LabelFromField({}, *md->FindFieldByName("parent_id")), "parent-id (required) (string)");
  EXPECT_EQ(LabelFromField({}, *md->FindFieldByName("labels")),
            "labels (map) string=string[,string=string]");
}

TEST(MustBeSkippedTest, TheCommonMetadataAsksParentNameAndLabels) {
  const auto* md = ::quorix::common::v1::ResourceMetadata::descriptor();
  std::vector<std::string> asked;
  for (int i = 0; i < md->field_count(); ++i) {
    if (!MustBeSkipped(*md->field(i))) asked.emplace_back(md->field(i)->name());
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"parent_id", "name", "labels"}));
  const auto* spec = InstanceSpec::descriptor();
  EXPECT_TRUE(MustBeSkipped(*spec->FindFieldByName("old_field")));
  EXPECT_TRUE(MustBeSkipped(*spec->FindFieldByName("status_text")));
  EXPECT_TRUE(MustBeSkipped(*spec->FindFieldByName("tiers")));
  EXPECT_FALSE(MustBeSkipped(*spec->FindFieldByName("gpu")));
}

}  // namespace
}  // namespace quorix::cli::interactive
