#include "base/yaml/document.h"

#include <fmt/format.h>
#include <yaml.h>

#include <map>

#include "base/text_position.h"
#include "base/utf8.h"
#include "base/yaml/problem.h"

namespace quorix::yaml {
namespace {

// Frees a libyaml parser or event on every way out.
struct ParserGuard {
  yaml_parser_t* parser;
  ~ParserGuard() { yaml_parser_delete(parser); }
};
struct EventGuard {
  yaml_event_t* event;
  ~EventGuard() { yaml_event_delete(event); }
};

std::string Problem(const yaml_parser_t& parser, std::string_view text) {
  std::string problem = parser.problem != nullptr ? parser.problem : "invalid YAML";
  if (parser.context != nullptr) problem = fmt::format("{} {}", parser.context, problem);
  if (parser.error == YAML_READER_ERROR && parser.problem_offset < text.size()) {
    // The reader's errors (a byte that is not UTF-8, a control character) leave the mark
    // unset and give the offset of the character instead; the message shows it, escaped.
    size_t offset = parser.problem_offset;
    size_t end = offset + DecodeUtf8(text, offset).size;
    if (std::string_view(parser.problem) == "invalid trailing UTF-8 octet") {
      // The offset is of the octet that does not continue the sequence: the error points
      // at the sequence's lead and shows it up to that octet.
      end = offset + 1;
      while (offset > 0 && parser.problem_offset - offset < 3 &&
             IsUtf8Continuation(static_cast<unsigned char>(text[offset - 1]))) {
        --offset;
      }
      if (offset > 0) --offset;
    }
    const TextPosition at = TextPositionAt(text, offset);
    const std::string_view bad = text.substr(offset, end - offset);
    return ProblemAt(at.line, at.column, fmt::format("{}: {}", problem, bad));
  }
  return ProblemAt(static_cast<int>(parser.problem_mark.line) + 1,
                   static_cast<int>(parser.problem_mark.column) + 1, problem);
}

std::string Tag(const yaml_char_t* tag) {
  return tag != nullptr ? std::string(reinterpret_cast<const char*>(tag)) : std::string();
}

}  // namespace

bool Node::IsNull() const {
  if (kind != Kind::kScalar) return false;
  if (tag == "!!null" || tag == "tag:yaml.org,2002:null") return true;
  if (!plain || !tag.empty()) return false;
  return value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL";
}

const Node* Node::Find(std::string_view key) const {
  if (kind != Kind::kMapping) return nullptr;
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const Node& k = *items[i];
    if (k.kind == Kind::kScalar && k.value == key && !k.IsNull()) return items[i + 1];
  }
  return nullptr;
}

Result<Document> Document::Parse(std::string_view text, const ParseOptions& options) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return Fail("cannot start the YAML reader");
  ParserGuard parser_guard{&parser};
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());

  Document doc;
  std::vector<Node*> open;  // collections being read, innermost last
  std::vector<std::string> open_anchors;
  std::map<std::string, const Node*> anchors;  // complete nodes by anchor
  int documents = 0;

  const auto attach = [&](const Node* node) {
    if (open.empty()) {
      doc.root_ = node;
    } else {
      open.back()->items.push_back(node);
    }
  };

  while (true) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) return Fail(Problem(parser, text));
    EventGuard event_guard{&event};
    const int line = static_cast<int>(event.start_mark.line) + 1;
    const int column = static_cast<int>(event.start_mark.column) + 1;
    switch (event.type) {
      case YAML_STREAM_END_EVENT:
        return doc;
      case YAML_DOCUMENT_START_EVENT:
        if (++documents > 1) {
          return Fail(fmt::format("line {}, column {}: more than one document", line, column));
        }
        break;
      case YAML_DOCUMENT_END_EVENT:
        if (options.first_only) return doc;
        break;
      case YAML_SCALAR_EVENT: {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::kScalar;
        node->value.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                           event.data.scalar.length);
        node->plain = event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        node->tag = Tag(event.data.scalar.tag);
        node->line = line;
        node->column = column;
        const Node* raw = node.get();
        doc.nodes_.push_back(std::move(node));
        if (event.data.scalar.anchor != nullptr) anchors[Tag(event.data.scalar.anchor)] = raw;
        attach(raw);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        // Refused as soon as it is met: the reader's work on deep flow collections grows
        // with the square of their depth.
        if (open.size() >= static_cast<size_t>(options.max_depth)) {
          return Fail(Error::Of(
              TooDeepError{}, fmt::format("line {}, column {}: nested deeper than {} levels", line,
                                          column, options.max_depth)));
        }
        const bool mapping = event.type == YAML_MAPPING_START_EVENT;
        auto node = std::make_unique<Node>();
        node->kind = mapping ? Node::Kind::kMapping : Node::Kind::kSequence;
        node->tag = Tag(mapping ? event.data.mapping_start.tag : event.data.sequence_start.tag);
        node->line = line;
        node->column = column;
        Node* raw = node.get();
        doc.nodes_.push_back(std::move(node));
        attach(raw);
        open.push_back(raw);
        open_anchors.push_back(
            Tag(mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor));
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        if (!open_anchors.back().empty()) anchors[open_anchors.back()] = open.back();
        open.pop_back();
        open_anchors.pop_back();
        break;
      case YAML_ALIAS_EVENT: {
        const std::string name = Tag(event.data.alias.anchor);
        if (options.keep_aliases) {
          auto node = std::make_unique<Node>();
          node->kind = Node::Kind::kAlias;
          node->value = name;
          node->line = line;
          node->column = column;
          attach(node.get());
          doc.nodes_.push_back(std::move(node));
          break;
        }
        auto it = anchors.find(name);
        if (it == anchors.end()) {
          return Fail(fmt::format("line {}, column {}: unknown anchor \"{}\"", line, column, name));
        }
        attach(it->second);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace quorix::yaml
