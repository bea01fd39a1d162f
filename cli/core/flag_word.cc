#include "cli/core/flag_word.h"

namespace quorix::cli {
namespace {

// Whether `flag` needs a value of its own: it has no no-option default.
bool NeedsValue(const flags::Flag& flag) { return flag.NoOptDefVal().empty(); }

class SetLookup final : public FlagLookup {
 public:
  explicit SetLookup(const flags::FlagSet& set) : set_(set) {}
  const flags::Flag* Lookup(std::string_view name) const override { return set_.Lookup(name); }
  const flags::Flag* ShorthandLookup(char letter) const override {
    return set_.ShorthandLookup(letter);
  }

 private:
  const flags::FlagSet& set_;
};

}  // namespace

bool IsFlagWord(std::string_view word) {
  return word.size() >= 2 && word[0] == '-' && word != "--";
}

FlagWord ReadFlagWord(const flags::FlagSet& flags, std::string_view word) {
  return ReadFlagWord(SetLookup(flags), word);
}

FlagWord ReadFlagWord(const FlagLookup& flags, std::string_view word) {
  FlagWord out;
  if (!IsFlagWord(word)) return out;
  out.flag = true;
  const size_t eq = word.find('=');
  const bool has_value = eq != std::string_view::npos;
  const std::string_view before = word.substr(0, eq);
  if (before.starts_with("--")) {
    const std::string_view name = before.substr(2);
    const flags::Flag* flag = flags.Lookup(name);
    if (flag == nullptr) {
      out.unknown = name;
      out.takes_next = !has_value;
      return out;
    }
    out.last = flag;
    out.takes_next = !has_value && NeedsValue(*flag);
    return out;
  }
  const std::string_view letters = before.substr(1);
  for (size_t i = 0; i < letters.size(); ++i) {
    const flags::Flag* flag = flags.ShorthandLookup(letters[i]);
    if (flag == nullptr) {
      out.last = nullptr;
      out.unknown = letters.substr(i, 1);
      out.unknown_shorthand = true;
      out.takes_next = i + 1 == letters.size() && !has_value;
      return out;
    }
    out.last = flag;
    if (!NeedsValue(*flag)) continue;
    // The rest of the word is this flag's value, or else the next word is.
    out.takes_next = i + 1 == letters.size() && !has_value;
    return out;
  }
  return out;
}

}  // namespace quorix::cli
