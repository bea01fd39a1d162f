#include "cli/commands/ai/jobrun/run_config_yaml.h"

#include <fmt/format.h>
#include <yaml.h>

namespace quorix::cli::ai {
namespace {

// The deepest nesting read; a configuration needs two levels.
constexpr size_t kMaxRunConfigDepth = 64;

struct YamlParserGuard {
  yaml_parser_t* parser;
  ~YamlParserGuard() { yaml_parser_delete(parser); }
};
struct YamlEventGuard {
  yaml_event_t* event;
  ~YamlEventGuard() { yaml_event_delete(event); }
};

std::string ParserProblem(const yaml_parser_t& parser) {
  std::string problem = parser.problem != nullptr ? parser.problem : "invalid YAML";
  if (parser.context != nullptr) problem = fmt::format("{} {}", parser.context, problem);
  return fmt::format("line {}, column {}: {}", parser.problem_mark.line + 1,
                     parser.problem_mark.column + 1, problem);
}

bool OnlyBlanks(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

Result<RunConfigDocument> ParseRunConfigYaml(std::string_view text) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return Fail("cannot start the YAML reader");
  YamlParserGuard parser_guard{&parser};
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());

  RunConfigDocument doc;
  std::vector<RunConfigNode*> open;  // collections being read, innermost last
  const auto attach = [&](std::unique_ptr<RunConfigNode> node) -> RunConfigNode* {
    RunConfigNode* raw = node.get();
    if (open.empty()) {
      doc.root = std::move(node);
    } else {
      open.back()->items.push_back(std::move(node));
    }
    return raw;
  };

  while (true) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) return Fail(ParserProblem(parser));
    YamlEventGuard event_guard{&event};
    switch (event.type) {
      case YAML_STREAM_END_EVENT:
        // No document: a text of comments holds one without content, an empty one none.
        if (!OnlyBlanks(text)) {
          doc.has_document = true;
          return doc;
        }
        return Fail("end of input before a YAML document");
      case YAML_DOCUMENT_START_EVENT:
        doc.has_document = true;
        break;
      case YAML_DOCUMENT_END_EVENT:
        return doc;
      case YAML_SCALAR_EVENT: {
        auto node = std::make_unique<RunConfigNode>();
        node->value.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                           event.data.scalar.length);
        attach(std::move(node));
        break;
      }
      case YAML_ALIAS_EVENT: {
        auto node = std::make_unique<RunConfigNode>();
        node->kind = RunConfigNode::Kind::kAlias;
        node->value = reinterpret_cast<const char*>(event.data.alias.anchor);
        attach(std::move(node));
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (open.size() >= kMaxRunConfigDepth) {
          return Fail(fmt::format("line {}, column {}: nested deeper than {} levels",
                                  event.start_mark.line + 1, event.start_mark.column + 1,
                                  kMaxRunConfigDepth));
        }
        auto node = std::make_unique<RunConfigNode>();
        node->kind = event.type == YAML_MAPPING_START_EVENT ? RunConfigNode::Kind::kMapping
                                                            : RunConfigNode::Kind::kSequence;
        open.push_back(attach(std::move(node)));
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        open.pop_back();
        break;
      default:
        break;
    }
  }
}

}  // namespace quorix::cli::ai
