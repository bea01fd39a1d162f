#include "cli/commands/ai/ssh/container.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/lines.h"
#include "cli/commands/ai/common/shell_quote.h"

namespace quorix::cli::ai {
namespace {

using Json = nlohmann::json;

bool NamesHold(const Json& names, std::string_view container) {
  if (names.is_string()) {
    std::string_view all = names.get_ref<const std::string&>();
    while (true) {
      const size_t comma = all.find(',');
      if (all.substr(0, comma) == container) return true;
      if (comma == std::string_view::npos) return false;
      all.remove_prefix(comma + 1);
    }
  }
  if (names.is_array()) {
    for (const Json& name : names) {
      if (name.is_string() && name.get_ref<const std::string&>() == container) return true;
    }
  }
  return false;
}

bool ObjectHolds(const Json& object, std::string_view container) {
  if (!object.is_object()) return false;
  const auto names = object.find("Names");
  return names != object.end() && NamesHold(*names, container);
}

}  // namespace

std::string ContainerName(std::string_view id, std::string_view kind) {
  return fmt::format("{}-{}-1", id, kind);
}

std::string ExecShellCommand(std::string_view container, std::string_view shell) {
  return fmt::format("sudo docker container exec -it {} {}", ShellQuote(container), shell);
}

bool ListHoldsContainer(std::string_view list_output, std::string_view container) {
  const size_t first = list_output.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && list_output[first] == '[') {
    const Json all = Json::parse(list_output, nullptr, /*allow_exceptions=*/false);
    if (!all.is_array()) return false;
    for (const Json& object : all) {
      if (ObjectHolds(object, container)) return true;
    }
    return false;
  }
  for (const std::string_view line : quorix::Lines(list_output)) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (ObjectHolds(Json::parse(line, nullptr, /*allow_exceptions=*/false), container)) {
      return true;
    }
  }
  return false;
}

}  // namespace quorix::cli::ai
