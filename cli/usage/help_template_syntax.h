// The syntax tree of a help template, which the parser makes (help_template_parser.h) and
// the executor walks (help_template_executor.h): text, actions and the controls, each
// action a pipeline of commands over operands.
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_SYNTAX_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_SYNTAX_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/usage/help_template_value.h"

namespace quorix::cli::usage::template_syntax {

struct Pipeline;

/// One operand: dot, a field chain, a variable, a literal, a function or a parenthesised
/// pipeline, with the fields read after it.
struct Operand {
  enum Kind { kDot, kField, kVariable, kLiteral, kFunc, kSub } kind = kDot;
  std::string name;                 // variable or function name
  Val literal;                      // kLiteral
  std::shared_ptr<Pipeline> sub;    // kSub
  std::vector<std::string> fields;  // the chain after the primary (or the fields of kField)
};

/// One command of a pipeline: a function and its arguments, or one operand.
struct Cmd {
  std::vector<Operand> args;
};

/// The commands of an action, each given the last one's value, and the variables it sets.
struct Pipeline {
  std::vector<std::string> vars;
  bool declare = false;  // ":=" (else "=" when vars is not empty)
  std::vector<Cmd> cmds;
  int line = 1;
};

/// A node: text, an action, or a control with the nodes it runs when its value holds
/// (`list`) and when it does not (`else_list`, where an "else if" is one control).
struct Node {
  enum Kind { kText, kAction, kIf, kRange, kWith } kind = kText;
  std::string text;
  Pipeline pipe;
  std::vector<Node> list;
  std::vector<Node> else_list;
};

}  // namespace quorix::cli::usage::template_syntax

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_SYNTAX_H_
