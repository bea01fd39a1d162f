// ListRun: a JSONPath template run over a long list given one element at a time.
//
// The data is the object {"<member>": [e0, e1, …]}, or {} when no element comes: the list
// response that holds the items of every page. Its elements are given to Add in order and
// need not outlive the call. The run gives what Template::Execute gives over that whole
// object, the same text or the same error, while it holds only the text it will print:
//   - before any element, the template is laid out over what the data's shape decides: a
//     step on the object or on its list is known at once, and what the steps select from
//     the elements becomes a tree of steps each element is put through (expressions that
//     begin alike share their branch);
//   - each element goes through that tree as it comes: what prints and the output of the
//     ranges over what it selects are kept as text, and every step notes whether it found
//     anything and the first element that failed it;
//   - Finish takes the template's steps again in the order Execute takes them, with those
//     notes in place of the elements, so the failure it meets first is the one Execute
//     reports.
// Only an index counted from the end (`[-3]`, `[-3:]`) keeps elements back, as many as it
// counts and in a compact binary form, until the length decides which it selects.
//
//   ListRun run(*templ, "items");
//   for (const nlohmann::json& element : page) run.Add(element);
//   if (Status s = run.Finish(); !s) return s;
//   run.WriteTo(std::cout);
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_LIST_RUN_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_LIST_RUN_H_

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "base/result.h"
#include "cli/output/jsonpath/jsonpath.h"

namespace quorix::cli::io::jsonpath {

/// See the file comment.
class ListRun {
 public:
  /// A run of `templ` over {`member`: [the elements]}. Without `keep_text` the run only
  /// finds whether the template fails and how (WriteTo then writes nothing).
  ListRun(const Template& templ, std::string member, bool keep_text = true);
  ~ListRun();
  ListRun(const ListRun&) = delete;
  ListRun& operator=(const ListRun&) = delete;

  /// The next element of the list.
  void Add(const nlohmann::json& element);
  /// The elements given so far.
  size_t size() const;

  /// Ends the list: Execute's failure over the whole data, else Ok. Call once.
  Status Finish();
  /// Writes the text, after a Finish that succeeded; whether the stream stayed good.
  bool WriteTo(std::ostream& out) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_LIST_RUN_H_
