#include "cli/usage/help_template.h"

#include <utility>
#include <vector>

#include "cli/usage/help_template_executor.h"
#include "cli/usage/help_template_lexer.h"
#include "cli/usage/help_template_parser.h"
#include "cli/usage/help_template_syntax.h"
#include "cli/usage/help_template_value.h"

namespace quorix::cli::usage {

using template_syntax::Node;

Result<HelpTemplate> HelpTemplate::Parse(std::string_view name, std::string_view text,
                                         bool with_registered_funcs) {
  Result<std::vector<template_syntax::Item>> items = template_syntax::Lex(name, text);
  if (!items) return std::unexpected(items.error());
  Result<std::vector<Node>> list =
      template_syntax::ParseNodes(name, std::move(*items), with_registered_funcs);
  if (!list) return std::unexpected(list.error());
  HelpTemplate t;
  t.name_ = std::string(name);
  auto root = std::make_shared<Node>();
  root->list = std::move(*list);
  t.root_ = std::move(root);
  return t;
}

Result<std::string> HelpTemplate::Execute(const TemplateValue& data) const {
  if (root_ == nullptr) return std::string();
  return template_syntax::ExecuteNodes(name_, root_->list, template_syntax::FromTemplate(data));
}

Result<std::string> HelpTemplate::Execute(const CommandAnnotations& data) const {
  if (root_ == nullptr) return std::string();
  return template_syntax::ExecuteNodes(name_, root_->list, template_syntax::Val{&data});
}

}  // namespace quorix::cli::usage
