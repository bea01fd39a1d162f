#include "cli/core/alias_link.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "cli/core/annotations.h"

namespace quorix::cli {
namespace {

// Longer chains of aliases than this are taken for a circle.
constexpr int kMaxAliasDepth = 32;

// The words of a text split at runs of white space, as views into it.
void AppendFieldViews(std::string_view text, std::vector<std::string_view>& out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
}

// The deepest command that words which are all command names (an alias's stored path)
// lead to from `root`, and how many words it took. Unlike Resolve it copies nothing, which
// matters because the start-up passes resolve every alias.
template <typename C>
C* LookUpWords(C& root, std::span<const std::string_view> words, size_t* consumed) {
  C* c = &root;
  size_t i = 0;
  for (; i < words.size(); ++i) {
    C* next = c->ChildNamed(words[i]);
    if (next == nullptr) break;
    c = next;
  }
  *consumed = i;
  return c;
}

// ResolveOriginal, for a command held as changeable or as const.
template <typename C>
C* OriginalOf(C& cmd) {
  C* c = &cmd;
  // Views into the annotations of the aliases on the way, which do not change meanwhile.
  std::vector<std::string_view> left;
  std::vector<std::string_view> words;
  for (int depth = 0; depth < kMaxAliasDepth; ++depth) {
    const std::optional<std::string_view> alias_of = c->Annotation(kAliasOf);
    if (!alias_of) return c;
    words.clear();
    AppendFieldViews(*alias_of, words);
    words.insert(words.end(), left.begin(), left.end());
    // What counts is how far the words lead.
    size_t consumed = 0;
    C* found = LookUpWords(c->Root(), words, &consumed);
    left.assign(words.begin() + static_cast<std::ptrdiff_t>(consumed), words.end());
    if (found == nullptr) return c;
    if (!left.empty() && !AnnotationNotEmpty(*found, kAliasOf)) return nullptr;
    c = found;
  }
  return nullptr;
}

}  // namespace

Command* ResolveOriginal(Command& cmd) { return OriginalOf(cmd); }

const Command* ResolveOriginal(const Command& cmd) { return OriginalOf(cmd); }

std::vector<std::string> PathWordsBelowRoot(const Command& cmd) {
  std::vector<std::string> words;
  for (const Command* c = &cmd; c->Parent() != nullptr; c = c->Parent()) {
    words.emplace_back(c->Name());
  }
  std::reverse(words.begin(), words.end());
  return words;
}

std::vector<std::string> UnaliasedWords(const ResolvedLine& line) {
  std::vector<std::string> out = PathWordsBelowRoot(*line.continued_from);
  out.insert(out.end(), line.continued_words.begin(), line.continued_words.end());
  return out;
}

}  // namespace quorix::cli
