#include "cli/output/list_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/output/output.h"
#include "cli/output/testing/test_messages.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::io {
namespace list_output_test {

namespace pb = google::protobuf;
using quorix::cli::iotest::Everything;
using quorix::cli::iotest::ListEverythingResponse;
using quorix::cli::iotest::ListResourcesResponse;
using quorix::cli::iotest::Resource;

OutputFormat Format(std::string_view text) {
  OutputFormat f;
  EXPECT_THAT(f.Set(text), IsOk()) << text;
  return f;
}

struct Outcome {
  std::string text;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.error.empty() ? "text:\n" + o.text : "error: " + o.error);
}

Outcome Of(const Result<std::string>& text) {
  if (!text) return Outcome{"", text.error().Message()};
  return Outcome{*text, ""};
}

// The items cut into pages of `sizes` items (empty pages too), each with the token the
// service would give it.
template <typename List>
std::vector<List> Pages(const List& all, const std::vector<int>& sizes) {
  std::vector<List> pages;
  int at = 0;
  for (int size : sizes) {
    List& page = pages.emplace_back();
    for (int i = 0; i < size; ++i) *page.add_items() = all.items(at++);
    page.set_next_page_token(std::to_string(at));
  }
  pages.back().clear_next_page_token();
  return pages;
}

// What ListOutput makes of the pages, and the failure of the sanitised response.
template <typename List>
std::pair<Outcome, std::string> Paged(const std::vector<List>& pages, const OutputFormat& format) {
  const pb::Descriptor* type = List::descriptor();
  ListOutput output(*type, type->FindFieldByName("items"), format,
                    vosdk::proto::HasSanitizer(*type));
  for (List page : pages) output.Add(page);
  if (Status s = output.Finish(); !s) {
    Status hidden = output.SanitizedStatus();
    return {Outcome{"", s.error().Message()}, hidden ? "" : hidden.error().Message()};
  }
  std::ostringstream out;
  EXPECT_TRUE(output.WriteTo(out));
  return {Outcome{out.str(), ""}, ""};
}

// The merged response's own output, and its sanitised copy's failure where it fails.
template <typename List>
std::pair<Outcome, std::string> Whole(const List& all, const OutputFormat& format) {
  Outcome o = Of(MarshalOutput(all, false, format));
  if (o.error.empty() || !vosdk::proto::HasSanitizer(*List::descriptor())) return {o, ""};
  auto hidden = MarshalOutput(*vosdk::proto::SanitizedCopy(all), false, format);
  return {o, hidden ? "" : hidden.error().Message()};
}

// Items that differ from one another: one with nothing set, wide and HTML-sensitive
// texts, a text of two lines, maps, nested lists, a recursive message.
ListResourcesResponse Resources() {
  ListResourcesResponse all;
  *all.add_items() = testmsg::SampleResource("disk-1", "data");
  Resource wide = testmsg::SampleResource("disk-22", "数据盘 <&>");
  (*wide.mutable_metadata()->mutable_labels())["team"] = "x";
  wide.mutable_spec()->add_zones("b");
  wide.clear_status();
  *all.add_items() = wide;
  all.add_items();
  Resource odd;
  odd.mutable_metadata()->set_id("disk-4");
  odd.mutable_spec()->set_description("two\nlines");
  (*odd.mutable_spec()->mutable_plain_parts())["k"] = "v";
  (*odd.mutable_spec()->mutable_parts())["p"].set_name("part");
  odd.mutable_spec()->add_items()->set_count(3);
  *all.add_items() = odd;
  Resource deep = testmsg::SampleResource("disk-5", "");
  deep.mutable_spec()->mutable_tree()->set_value("root");
  deep.mutable_spec()->mutable_tree()->add_children()->set_value("leaf");
  *all.add_items() = deep;
  // A terminal's controls in a service's text: escaped by the kinds a person reads.
  *all.add_items() = testmsg::SampleResource("disk-6", "six\x1b]0;T\a\x1b[2J\u0085");
  *all.add_items() = testmsg::SampleResource("disk-7", "a much longer name than the others");
  return all;
}

const std::vector<std::vector<int>>& Splits() {
  static const std::vector<std::vector<int>> splits = {
      {7}, {1, 0, 2, 0, 4}, {0, 7}, {1, 1, 1, 1, 1, 1, 1}, {3, 4, 0}, {0}, {0, 0},
  };
  return splits;
}

// Every format, over one page, many and empty ones, prints what the merged response prints.
TEST(ListOutputTest, PrintsWhatTheMergedResponsePrints) {
  const ListResourcesResponse all = Resources();
  for (const char* style : {"", "double", "colored-bright"}) {
    if (*style != '\0') {
      setenv("QUORIX_TABLE_STYLE", style, 1);
    } else {
      unsetenv("QUORIX_TABLE_STYLE");
    }
    for (std::string_view text : {
             "json",
             "yaml",
             "text",
             "table",
             "table(metadata.name,spec.zones,spec.description)",
             "table(*)",
             "table(nothing)",
             "jsonpath",
             "jsonpath={.items[*].metadata.name}",
             R"(jsonpath={range .items[-2:]}{.metadata.id}{"\n"}{end})",
             "jsonpath={.items[3].spec}",
             "jsonpath={..value}",
             "jsonpath={.items[*].status.ready}",
             "jsonpath={.items}",
             "jsonpath={.nothing}",
             "jsonpath={.items[9]}",
         }) {
      for (const bool to_terminal : {false, true}) {
        OutputFormat format = Format(text);
        format.SetToTerminal(to_terminal);
        for (const std::vector<int>& sizes : Splits()) {
          ListResourcesResponse merged;
          int count = 0;
          for (int size : sizes) count += size;
          for (int i = 0; i < count; ++i) *merged.add_items() = all.items(i);
          EXPECT_EQ(Paged(Pages(all, sizes), format), Whole(merged, format))
              << text << " style \"" << style << "\" pages " << ::testing::PrintToString(sizes)
              << (to_terminal ? " to a terminal" : "");
        }
      }
    }
  }
  unsetenv("QUORIX_TABLE_STYLE");
}

// An item that cannot be encoded, on a later page, fails the list as it fails the merged
// response, and the sanitised response fails as its own merged copy does: an Any of a
// type that is not registered fails only before sanitising, a timestamp out of range
// after it too.
TEST(ListOutputTest, AnItemThatCannotBeEncodedFailsTheWholeList) {
  ListEverythingResponse clean;
  for (int i = 0; i < 6; ++i) *clean.add_items() = testmsg::FullEverything();
  ListEverythingResponse unknown_any = clean;
  unknown_any.mutable_items(2)->mutable_any()->set_type_url("type.googleapis.com/no.such.Type");
  ListEverythingResponse late = clean;
  late.mutable_items(4)->mutable_at()->set_seconds(253402300800);  // year 10000
  ListEverythingResponse both = late;
  both.mutable_items(1)->mutable_any()->set_type_url("type.googleapis.com/no.such.Type");
  for (const ListEverythingResponse* list : {&clean, &unknown_any, &late, &both}) {
    for (std::string_view text : {"json", "yaml", "text", "table", "jsonpath",
                                  "jsonpath={.items[*].text}", "jsonpath={.items[*].nothing}"}) {
      const OutputFormat format = Format(text);
      const auto whole = Whole(*list, format);
      EXPECT_EQ(Paged(Pages(*list, {2, 0, 3, 1}), format), whole) << text;
      EXPECT_EQ(Paged(Pages(*list, {6}), format), whole) << text;
    }
  }
  const auto failed = Paged(Pages(late, {2, 0, 3, 1}), Format("json"));
  EXPECT_THAT(failed.first.error, ::testing::HasSubstr("invalid google.protobuf.Timestamp value"));
  EXPECT_THAT(failed.second, ::testing::HasSubstr("invalid google.protobuf.Timestamp value"));
  EXPECT_THAT(Paged(Pages(unknown_any, {2, 0, 3, 1}), Format("yaml")).first.error,
              ::testing::HasSubstr("no.such.Type"));
  EXPECT_EQ(Paged(Pages(unknown_any, {2, 0, 3, 1}), Format("yaml")).second, "");
  EXPECT_THAT(Paged(Pages(both, {2, 0, 3, 1}), Format("jsonpath={.items[*].text}")).second,
              ::testing::HasSubstr("invalid google.protobuf.Timestamp value"));
}

// A kind with no form of a list fails as it fails for the merged response.
TEST(ListOutputTest, AKindThatCannotPrintFailsAsForTheMergedResponse) {
  const OutputFormat format = Format("terraform");
  EXPECT_EQ(Paged(Pages(Resources(), {3, 4}), format), Whole(Resources(), format));
  EXPECT_THAT(Paged(Pages(Resources(), {3, 4}), format).first.error,
              ::testing::HasSubstr("unsupported output format: terraform"));
}

}  // namespace list_output_test
}  // namespace quorix::cli::io
