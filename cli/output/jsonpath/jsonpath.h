// JSONPath templates: literal text mixed with brace-enclosed expressions that select and
// print parts of a JSON value, in the template dialect of the Kubernetes client tools.
//
//   Result<Template> t = Template::Parse("{range .items[*]}{.metadata.id}{\"\\n\"}{end}");
//   std::string out;
//   Status s = t->Execute(data, &out);
//
// Inside braces an expression is a chain of steps applied to a list of values, starting
// with the current value (the whole data, or the element of the innermost range):
//   .name  a member (backslash escapes a terminator: .a\.b is the member "a.b"); .* all
//          members or elements; ..name a member at any depth; ['name'] a member path;
//   [i] [-i] [a:b] [a:b:s] [*]  elements by index, counted from the end when negative,
//          and slices; [0,2] ['a','b'] unions;
//   [?(@.x == 'v')] [?(@.n > 1)] [?(@.x)]  the elements of a list that pass a filter;
//   "text" 'text' 12 true  literals; @ and $ stand for the current value.
// {range expr}…{end} repeats its body for every value the expression selects.
//
// Each expression prints what it selects, separated by one blank: texts bare, numbers in
// their plain decimal form, booleans, null, objects and lists as compact JSON. A member
// that none of the values has is an error ("x is not found"), as is an index outside a
// list; in a filter, an element that lacks the compared member does not pass.
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_JSONPATH_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_JSONPATH_H_

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/output/jsonpath/number.h"

namespace quorix::cli::io::jsonpath {

namespace compiled {
struct Program;  // program.h
}  // namespace compiled

/// A compiled template; see the file comment. Cheap to copy.
class Template {
 public:
  /// Compiles `text`; errors name what is wrong ("unclosed action", "invalid array index x").
  static Result<Template> Parse(std::string_view text);

  /// Appends the template's output over `data` to `out`. On error `out` may hold part of
  /// the output.
  Status Execute(const nlohmann::json& data, std::string* out) const;

  /// The text the template was compiled from.
  const std::string& Text() const;

 private:
  friend class ListRun;  // runs the program element by element (list_run.h)

  explicit Template(std::shared_ptr<const compiled::Program> program)
      : program_(std::move(program)) {}
  std::shared_ptr<const compiled::Program> program_;
};

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_JSONPATH_H_
