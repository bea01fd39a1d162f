#include "cli/commands/de8v/pretty.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/de8v/v1/cluster.pb.h"
#include "quorix/de8v/v1/node_group.pb.h"

namespace quorix::cli::de8v {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kNow = 1735787045;  // 2025-01-02 03:04:05 UTC

PrettyOptions Options(int64_t max = 5, bool color = false) {
  return {.max_message_size = max, .color = color, .now = Timestamp(seconds(kNow))};
}

void SetTime(google::protobuf::Timestamp* t, int64_t s, int32_t nanos = 0) {
  t->set_seconds(s);
  t->set_nanos(nanos);
}

TEST(PrettyTest, ClusterLayout) {
  ::quorix::de8v::v1::Cluster c;
  c.mutable_metadata()->set_id("mk8scluster-e00demo");
  c.mutable_metadata()->set_name("demo");
  c.mutable_metadata()->set_resource_version(3);
  SetTime(c.mutable_metadata()->mutable_created_at(), kNow);
  (*c.mutable_metadata()->mutable_labels())["env"] = "prod";
  (*c.mutable_metadata()->mutable_labels())["10"] = "a";
  (*c.mutable_metadata()->mutable_labels())["9"] = "b";
  c.mutable_status()->set_state(::quorix::de8v::v1::ClusterStatus::RUNNING);
  c.mutable_status()->set_reconciling(true);
  c.mutable_status()->mutable_control_plane()->mutable_auth()->set_cluster_ca_certificate(
      "line one\nline two");
  c.mutable_spec();
  EXPECT_EQ(MarshalPretty(c, Options()),
            "ID:                mk8scluster-e00demo\n"
            "Name:              demo\n"
            "Resource Version:  3\n"
            "Created At:        2025-01-02 03:04:05 UTC\n"
            "Labels:\n"
            "  10:   a\n"
            "  9:    b\n"
            "  env:  prod\n"
            "Spec:   {}\n"
            "Status:\n"
            "  State:  RUNNING\n"
            "  Control Plane:\n"
            "    Auth:\n"
            "      Cluster Ca Certificate:  |\n"
            "        line one\n"
            "        line two\n"
            "  Reconciling:  true");
}

TEST(PrettyTest, Labels) {
  for (const auto& [name, want] :
       std::vector<std::pair<std::string, std::string>>{{"id", "ID"},
                                                        {"parent_id", "Parent ID"},
                                                        {"resource_version", "Resource Version"},
                                                        {"ipv4_address", "IPv4 Address"},
                                                        {"k8s_version", "K8s Version"},
                                                        {"HTTPServer", "HTTP Server"},
                                                        {"camelCase-x", "Camel Case X"},
                                                        {"a.b", "a.b"}}) {
    EXPECT_EQ(PrettyLabel(name), want) << name;
  }
}

TEST(PrettyTest, Durations) {
  for (const auto& [d, want] : std::vector<std::pair<std::chrono::nanoseconds, std::string>>{
           {seconds(90), "90s"},
           {minutes(7) + seconds(30), "7m30s"},
           {minutes(7), "7m"},
           {hours(3) + minutes(20), "3h20m"},
           {hours(50), "2d2h"},
           {hours(24 * 400), "400d"},
           {hours(24 * 800 + 5), "2y70d"},
           {std::chrono::milliseconds(-1500), "0s"},
           {seconds(-3), "<invalid>"}}) {
    EXPECT_EQ(EventDuration(d), want);
  }
}

TEST(PrettyTest, AlignmentRestartsAfterAHeading) {
  EXPECT_EQ(AlignTabs("a:\t1\nlonger:\t2\nHead:\n  b:\t3\n"),
            "a:       1\nlonger:  2\nHead:\n  b:  3\n");
  // Text between 0xFF bytes counts by its characters and is passed through.
  EXPECT_EQ(AlignTabs("\xff\x1b[34m\xff"
                      "a\xff\x1b[0m\xff:\tx\nbb:\ty\n"),
            "\x1b[34m"
            "a\x1b[0m:  x\nbb:          y\n");
  // Wide characters take two columns, combining marks none.
  EXPECT_EQ(AlignTabs("数据:\tx\nbb:\ty\ne\u0301:\tz\n"), "数据:  x\nbb:    y\ne\u0301:     z\n");
}

::quorix::common::v1::RecurrentResourceEvent Event(int level, std::string code, std::string message,
                                                   int64_t last_ago, int64_t first_before,
                                                   int64_t count) {
  ::quorix::common::v1::RecurrentResourceEvent e;
  e.mutable_last_occurrence()->set_level(
      static_cast<::quorix::common::v1::ResourceEvent::Level>(level));
  e.mutable_last_occurrence()->set_code(std::move(code));
  e.mutable_last_occurrence()->set_message(std::move(message));
  SetTime(e.mutable_last_occurrence()->mutable_occurred_at(), kNow - last_ago);
  if (first_before >= 0) SetTime(e.mutable_first_occurred_at(), kNow - last_ago - first_before);
  e.set_occurrence_count(count);
  return e;
}

TEST(PrettyTest, EventsTableComesLastInTheStatus) {
  ::quorix::de8v::v1::NodeGroup g;
  g.mutable_metadata()->set_id("mk8snodegroup-e00g1");
  *g.mutable_status()->add_events() = Event(2, "Scaled", "scaled to 3", 300, 3 * 3600, 3);
  auto* failed = g.mutable_status()->add_events();
  *failed = Event(4, "Failed", "", 90, -1, 1);
  failed->mutable_last_occurrence()->mutable_error()->set_code(5);
  failed->mutable_last_occurrence()->mutable_error()->set_message("gone");
  *g.mutable_status()->add_events() = Event(3, "Slow", "took long", 60, 0, 1);
  g.mutable_status()->mutable_events(2)->mutable_last_occurrence()->mutable_error()->set_code(0);
  g.mutable_status()->set_node_count(3);
  EXPECT_EQ(MarshalPretty(g, Options()),
            "ID:  mk8snodegroup-e00g1\n"
            "Status:\n"
            "  Node Count:  3\n"
            "  Events:\n"
            "     Type     Reason  Age              Message\n"
            "     ----     ------  ---              -------\n"
            "     Normal   Scaled  5m (x3 over 3h)  scaled to 3\n"
            "     Error    Failed  90s              NotFound: gone\n"
            "     Warning  Slow    60s              took long (OK)");
}

TEST(PrettyTest, EventsTableAlignsWideCharactersByTheirColumns) {
  ::quorix::de8v::v1::NodeGroup g;
  *g.mutable_status()->add_events() = Event(2, "扩容扩容", "数据盘", 300, -1, 1);
  *g.mutable_status()->add_events() = Event(2, "Failed", "x", 90, -1, 1);
  EXPECT_EQ(MarshalPretty(g, Options()),
            "Status:\n"
            "  Events:\n"
            "     Type    Reason    Age  Message\n"
            "     ----    ------    ---  -------\n"
            "     Normal  扩容扩容  5m   数据盘\n"
            "     Normal  Failed    90s  x");
}

TEST(PrettyTest, LongMessagesAreCutAndTheInfoLineFollows) {
  ::quorix::de8v::v1::NodeGroup g;
  *g.mutable_status()->add_events() = Event(2, "R", "1\n2\n3\n4\n5\n6\n7", 10, -1, 1);
  const std::string cut = MarshalPretty(g, Options());
  EXPECT_THAT(cut, HasSubstr("  5\n                          ...\n\nInfo:"));
  EXPECT_THAT(cut, Not(HasSubstr("6")));
  EXPECT_THAT(cut, HasSubstr("\n\nInfo: event messages were truncated. Use --max-message-size 0 "
                             "to show full messages."));
  const std::string whole = MarshalPretty(g, Options(0));
  EXPECT_THAT(whole, HasSubstr("7"));
  EXPECT_THAT(whole, Not(HasSubstr("Info:")));
  ::quorix::de8v::v1::NodeGroup five;
  *five.mutable_status()->add_events() = Event(2, "R", "1\n2\n3\n4\n5", 10, -1, 1);
  EXPECT_THAT(MarshalPretty(five, Options()), Not(HasSubstr("...")));
}

TEST(PrettyTest, ColoursOnlyWhenAsked) {
  ::quorix::de8v::v1::NodeGroup g;
  g.mutable_metadata()->set_id("x");
  *g.mutable_status()->add_events() = Event(2, "R", "m", 10, -1, 1);
  const std::string plain = MarshalPretty(g, Options());
  EXPECT_THAT(plain, Not(HasSubstr("\x1b")));
  EXPECT_THAT(plain, Not(HasSubstr("\xff")));
  const std::string colored = MarshalPretty(g, Options(5, true));
  EXPECT_THAT(colored, HasSubstr("\x1b[34mID\x1b[0m:"));
  EXPECT_THAT(colored, HasSubstr("\x1b[32mNormal\x1b[0m"));
  EXPECT_THAT(colored, HasSubstr(" Type "));
  EXPECT_THAT(colored, Not(HasSubstr("\xff")));
}

}  // namespace
}  // namespace quorix::cli::de8v
