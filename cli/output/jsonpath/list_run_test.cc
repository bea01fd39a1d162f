#include "cli/output/jsonpath/list_run.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace quorix::cli::io::jsonpath {
namespace list_run_test {

using nlohmann::json;

// Numbers as the tree builder makes them: every one a double.
json Doubles(json v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_object() || v.is_array()) {
    for (json& child : v) child = Doubles(child);
  }
  return v;
}

// Lists whose elements differ in shape: members one has and another lacks, nulls, empty
// containers, nested lists, numbers that print alike and differ as JSON (-0).
const std::vector<json>& Lists() {
  static const std::vector<json> lists = [] {
    std::vector<json> out;
    for (
        const char* text : {
            R"([])",
            R"([{"id": "a", "n": 1, "tags": ["x"]}])",
            R"([{"id": "a", "n": 1, "tags": ["x", "y"], "metadata": {"id": "m-a", "name": "alpha"}},
                 {"id": "b", "n": 2.5, "tags": [], "metadata": {"id": "m-b", "labels": {}}},
                 {"id": "c", "metadata": {"id": "m-c", "name": null}, "z": -0.0},
                 {},
                 {"id": "e", "n": 7, "tags": ["x"], "metadata": {"name": "epsilon", "deep": [[1, 2], [3]]}}])",
            R"([{"n": 3}, {"n": 4}, {"name": "only-name"}])",
        }) {
      out.push_back(Doubles(json::parse(text)));
    }
    return out;
  }();
  return lists;
}

struct Outcome {
  std::string text;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.error.empty() ? "text " : "error ")
            << json(o.error.empty() ? o.text : o.error).dump();
}

Outcome Whole(const Template& t, const json& elements) {
  json data = elements.empty() ? json::object() : json{{"items", elements}};
  Outcome o;
  if (Status s = t.Execute(data, &o.text); !s) return Outcome{"", s.error().Message()};
  return o;
}

Outcome Streamed(const Template& t, const json& elements) {
  ListRun run(t, "items");
  for (const json& e : elements) run.Add(e);
  if (Status s = run.Finish(); !s) return Outcome{"", s.error().Message()};
  std::ostringstream out;
  run.WriteTo(out);
  return Outcome{out.str(), ""};
}

// Whether the run that keeps no text fails where the whole run does, and with what.
std::string CheckedError(const Template& t, const json& elements) {
  ListRun run(t, "items", /*keep_text=*/false);
  for (const json& e : elements) run.Add(e);
  Status s = run.Finish();
  return s ? "" : s.error().Message();
}

// Whether the runs agree over every list; a text that does not parse is skipped unless it
// must parse.
void ExpectSame(std::string_view text, bool must_parse = true) {
  auto t = Template::Parse(text);
  if (!t && !must_parse) return;
  ASSERT_TRUE(t) << text << ": " << t.error().Message();
  for (size_t i = 0; i < Lists().size(); ++i) {
    const json& elements = Lists()[i];
    const Outcome whole = Whole(*t, elements);
    EXPECT_EQ(Streamed(*t, elements), whole) << text << " over list " << i;
    EXPECT_EQ(CheckedError(*t, elements), whole.error) << text << " over list " << i;
  }
}

// Every kind of step on the object, on its list and inside the elements, the failures of
// each and the order in which the whole run meets them.
TEST(ListRunTest, GivesWhatTheWholeRunGives) {
  // clang-format off
  for (std::string_view text : {
          "plain text only", "{}", "{@}", "{$}", "{.}", "{.items}", "{.*}", "{.items.*}",
          "{.items[*]}", "{.items[*].id}", "{.items[*].metadata.name}", "{.items[*].nothing}",
          "{.items[*].metadata.nothing}", "{.nothing}", "{.items.id}", "{.items[*].id.x}",
          "{..id}", "{..}", "{..metadata.id}", "{.items..name}", "{..items}", "{..n}",
          "{.items[0].id}", "{.items[1].id}", "{.items[4]}", "{.items[9]}", "{.items[-1]}",
          "{.items[-2].id}", "{.items[-9]}", "{.items[1:3].id}", "{.items[:2]}", "{.items[2:]}",
          "{.items[::2].id}", "{.items[1::2]}", "{.items[-3:]}", "{.items[:-1].id}",
          "{.items[-3:-1].id}", "{.items[1:-1]}", "{.items[3:1]}", "{.items[2:2]}",
          "{.items[0:9]}", "{.items[::0]}", "{.items[-1:0]}", "{.items[0,2].id}",
          "{.items[2,0].id}", "{.items[0,-1].id}", "{.items[0,9].id}", "{['items']}",
          "{['items','nothing']}", "{.items[*]['id','n']}", "{.items[*]['nothing','id']}",
          "{.items[?(@.n)].id}", "{.items[?(@.n > 1)].id}", "{.items[?(@.id == 'c')]}",
          "{.items[?(@.tags[*] == 'x')].id}", "{.items[?(@.metadata.name)].metadata.name}",
          "{.items[?(@.nothing)].id}", "{.items[*].tags[*]}", "{.items[*].tags[0]}",
          "{.items[*].tags[1]}", "{.items[*].metadata.deep[*][0]}", "{.items[*].id[0]}",
          "{.items[*].tags[?(@ == 'x')]}", "{.items[*].id[?(@)]}", "{.items[*].metadata.*}",
          "{.items[*]..id}", "{[0]}", "{[?(@.id)]}", "{.items[*][0]}", "{\"lit\"}", "{'a' 'b'}",
          "{.items[*].id \"after\"}", "{.items \"x\".y}", "{1.5}", "{true}", "{\"text\"[0]}",
          "{.items[*].id}{\"\\n\"}{.items[*].n}", "{.items[*].n} and {.items[*].nothing}",
          "{.nothing} {.items[*].nothing}", "{range .items[*]}{.id}{\"\\n\"}{end}",
          "{range .items[*]}[{.n}]{end}", "{range .items[*]}{.metadata.name}{end}",
          "{range .items}{.*}{end}", "{range .items}{[0].id}{end}",
          "{range .}{.items[-1].id}{end}", "{range .items[-2:]}{.id},{end}",
          "{range ..tags}{@}{end}", "{range .items[*]}{range .tags[*]}<{@}>{end};{end}",
          "{range .items[*].nothing}{.x}{end}", "{range .items[9]}{.x}{end}",
          "{range .items[*]}{.id}{end}{.items[9]}", "{range .items[*]}{.tags[5]}{end}{.items[9]}",
          "{range .items[?(@.n > 1)]}{.id} {.n}{\"\\n\"}{end}", "{range \"lit\"}{@}{end}",
          "{range .items[0,1]}{.id}{end}",
       }) {
    // clang-format on
    ExpectSame(text);
  }
}

// Templates made at random from the steps above: the two runs never differ.
TEST(ListRunTest, RandomTemplatesGiveWhatTheWholeRunGives) {
  // clang-format off
  static constexpr const char* kSteps[] = {
      ".items", ".items", ".id", ".n", ".metadata", ".name", ".tags", ".nothing", ".*", "..",
      "..id", "[0]", "[1]", "[-1]", "[-2:]", "[:-1]", "[1:3]", "[::2]", "[7]", "[*]", "[*]",
      "[0,-1]", "['id','n']", "[?(@.n)]", "[?(@.n > 1)]", "[?(@.tags[*] == 'x')]", " \"lit\"",
      "@",
  };
  // clang-format on
  std::mt19937 random(20240501);
  const auto pick = [&](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  const auto expression = [&] {
    std::string steps;
    for (size_t n = 1 + pick(4); n > 0; --n) steps += kSteps[pick(std::size(kSteps))];
    return steps;
  };
  for (int i = 0; i < 1500; ++i) {
    std::string text;
    for (size_t n = 1 + pick(3); n > 0; --n) {
      switch (pick(4)) {
        case 0:
          text += "|";
          break;
        case 1:
          text += "{range " + expression() + "}{" + expression() + "},{end}";
          break;
        default:
          text += "{" + expression() + "}";
      }
    }
    SCOPED_TRACE(text);
    ExpectSame(text, /*must_parse=*/false);
    if (HasFailure()) break;
  }
}

}  // namespace list_run_test
}  // namespace quorix::cli::io::jsonpath
