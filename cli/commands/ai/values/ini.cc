#include "cli/commands/ai/values/ini.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/lines.h"
#include "base/text.h"

namespace quorix::cli::ai {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What a line's parts lose at their ends.
constexpr std::string_view kIniBlank = " \t\r";

std::string IniKeyLower(std::string_view s) { return AsciiLowered(s); }

}  // namespace

std::string_view IniSection::Get(std::string_view key) const {
  auto it = values.find(key);
  return it == values.end() ? std::string_view() : std::string_view(it->second);
}

const IniSection* IniFile::Find(std::string_view name) const {
  for (const IniSection& section : sections) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

Result<IniFile> ParseIni(std::string_view text, std::string_view source) {
  IniFile file;
  IniSection* section = nullptr;
  // The last key of the section, for the indented lines below it.
  std::string last_key;
  size_t number = 0;
  for (std::string_view line : quorix::Lines(text)) {
    ++number;
    const std::string_view trimmed = TrimChars(line, kIniBlank);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') continue;
    auto fail = [&](std::string_view what) {
      return Fail(fmt::format("{}:{}: {}", source, number, what));
    };
    if (!IsBlank(line.front()) && trimmed.front() == '[') {
      if (trimmed.back() != ']') return fail("expected ] at the end of a section name");
      std::string name(TrimChars(trimmed.substr(1, trimmed.size() - 2), kIniBlank));
      auto it = std::find_if(file.sections.begin(), file.sections.end(),
                             [&](const IniSection& s) { return s.name == name; });
      if (it == file.sections.end()) {
        file.sections.emplace_back().name = std::move(name);
        it = file.sections.end() - 1;
      }
      section = &*it;
      last_key.clear();
      continue;
    }
    if (section == nullptr) return fail("expected a [section] before the first key");
    const bool indented = IsBlank(line.front());
    if (indented && !last_key.empty()) {
      std::string& parent = section->values[last_key];
      const size_t eq = trimmed.find('=');
      if (parent.empty() && eq != std::string_view::npos) {
        const std::string_view sub = TrimChars(trimmed.substr(0, eq), kIniBlank);
        if (sub.empty()) return fail("expected key = value");
        section->values[last_key + "." + IniKeyLower(sub)] =
            std::string(TrimChars(trimmed.substr(eq + 1), kIniBlank));
      } else if (!parent.empty()) {
        parent += '\n';
        parent += trimmed;
      } else {
        return fail("expected key = value");
      }
      continue;
    }
    const size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    const std::string_view key = TrimChars(trimmed.substr(0, eq), kIniBlank);
    if (key.empty()) return fail("expected a key before =");
    last_key = IniKeyLower(key);
    section->values[last_key] = std::string(TrimChars(trimmed.substr(eq + 1), kIniBlank));
  }
  return file;
}

}  // namespace quorix::cli::ai
