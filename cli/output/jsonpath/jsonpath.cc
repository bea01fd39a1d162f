#include "cli/output/jsonpath/jsonpath.h"

#include "cli/output/jsonpath/evaluator.h"
#include "cli/output/jsonpath/parser.h"
#include "cli/output/jsonpath/program.h"

namespace quorix::cli::io::jsonpath {

using nlohmann::json;

Result<Template> Template::Parse(std::string_view text) {
  auto items = ParseItems(text);
  if (!items) return Fail(items.error());
  auto program = std::make_shared<compiled::Program>();
  program->text = std::string(text);
  program->items = std::move(*items);
  return Template(std::move(program));
}

Status Template::Execute(const json& data, std::string* out) const {
  return eval::Run(program_->items, data, out);
}

const std::string& Template::Text() const { return program_->text; }

}  // namespace quorix::cli::io::jsonpath
