#include "cli/flags/string_to_string_flag.h"

#include <fmt/format.h>

#include "cli/flags/csv.h"
#include "cli/flags/value_errors.h"

namespace quorix::cli::flags {

Result<std::vector<std::pair<std::string, std::string>>> ParseStringToStringItems(
    std::string_view text) {
  std::vector<std::string> items;
  if (std::count(text.begin(), text.end(), '=') == 1 && !text.starts_with('"')) {
    items.emplace_back(text);
  } else {
    auto record = ReadCsvRecord(text);
    if (!record) return std::unexpected(record.error());
    items = std::move(*record);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(items.size());
  for (std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return Fail(MalformedMapItemError::Make(std::move(item)));
    pairs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
  }
  return pairs;
}

std::string FormatStringToStringItems(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  std::string record = WriteCsvRecord(items);
  // Surrounding white space goes, as with a record read back from text.
  const size_t begin = record.find_first_not_of(" \t\r\n");
  const size_t end = record.find_last_not_of(" \t\r\n");
  record = begin == std::string::npos ? std::string() : record.substr(begin, end - begin + 1);
  return "[" + record + "]";
}

}  // namespace quorix::cli::flags
