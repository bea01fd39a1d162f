#include "cli/usage/help_template_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace quorix::cli::usage::template_syntax {

std::vector<std::pair<std::string, std::string>> SortedEntries(const CommandAnnotations& m) {
  std::vector<std::pair<std::string, std::string>> sorted;
  for (const auto& e : m) sorted.emplace_back(std::string(e.key), std::string(e.value));
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

Val MakeList(ValList items) { return Val{std::make_shared<const ValList>(std::move(items))}; }

Val FromTemplate(const TemplateValue& t) {
  return std::visit(
      [](const auto& x) -> Val {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TemplateValue::List>) {
          ValList items;
          for (const TemplateValue& e : x) items.push_back(FromTemplate(e));
          return MakeList(std::move(items));
        } else {
          return Val{x};
        }
      },
      t.variant());
}

TemplateValue ToTemplate(const Val& v) {
  return std::visit(
      [](const auto& x) -> TemplateValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, CommandGroup> ||
                      std::is_same_v<T, const CommandAnnotations*>) {
          return TemplateValue();
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>) {
          TemplateValue::List items;
          for (const Val& e : *x) items.push_back(ToTemplate(e));
          return TemplateValue(std::move(items));
        } else {
          return TemplateValue(x);
        }
      },
      v.v);
}

bool Truth(const Val& v) {
  return std::visit(
      [](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<T, bool>)
          return x;
        else if constexpr (std::is_same_v<T, int64_t>)
          return x != 0;
        else if constexpr (std::is_same_v<T, double>)
          return x != 0;
        else if constexpr (std::is_same_v<T, std::string>)
          return !x.empty();
        else if constexpr (std::is_same_v<T, CommandGroup>)
          return true;
        else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>)
          return !x->empty();
        else if constexpr (std::is_same_v<T, const CommandAnnotations*>)
          return x && !x->empty();
        else if constexpr (std::is_same_v<T, std::shared_ptr<const flags::FlagSet>>)
          return x != nullptr;
        else
          return x != nullptr;
      },
      v.v);
}

std::string TypeName(const Val& v) {
  switch (v.v.index()) {
    case 0:
      return "nil";
    case 1:
      return "bool";
    case 2:
      return "int";
    case 3:
      return "float64";
    case 4:
      return "string";
    case 5:
      return "*Command";
    case 6:
    case 7:
      return "*FlagSet";
    case 8:
      return "*Flag";
    case 9:
      return "map[string]string";
    case 10:
      return "Group";
    default:
      return "[]interface {}";
  }
}

std::string Print(const Val& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "<no value>";
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, int64_t>)
          return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>)
          return fmt::format("{}", x);
        else if constexpr (std::is_same_v<T, std::string>)
          return x;
        else if constexpr (std::is_same_v<T, const Command*>)
          return x ? x->CommandPath() : "<nil>";
        else if constexpr (std::is_same_v<T, const flags::Flag*>)
          return x ? std::string(x->Name()) : "<nil>";
        else if constexpr (std::is_same_v<T, CommandGroup>)
          return "{" + x.id + " " + x.title + "}";
        else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>) {
          std::string out = "[";
          for (size_t i = 0; i < x->size(); ++i) out += (i ? " " : "") + Print((*x)[i]);
          return out + "]";
        } else if constexpr (std::is_same_v<T, const CommandAnnotations*>) {
          std::string out = "map[";
          bool first = true;
          if (x) {
            for (const auto& [k, val] : SortedEntries(*x)) {
              out += (first ? "" : " ") + k + ":" + val;
              first = false;
            }
          }
          return out + "]";
        } else {
          return x ? "<flag set>" : "<nil>";
        }
      },
      v.v);
}

}  // namespace quorix::cli::usage::template_syntax
