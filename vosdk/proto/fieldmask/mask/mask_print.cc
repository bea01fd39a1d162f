// The printer of mask text.
#include <algorithm>
#include <vector>

#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::mask {
namespace {

// The number of entries that `m` prints: its wildcard part and its present sub-masks.
size_t EntryCount(const Mask& m) {
  size_t n = m.any() ? 1 : 0;
  for (const auto& [key, sub] : m.field_parts()) {
    if (sub) ++n;
  }
  return n;
}

// Appends the text of `m`, which sits at `depth`, to `out`.
//
// Entries are sorted by their whole texts. No key text is a proper prefix of another
// unless it is plain, and every character that can follow a key text ('.', or the end)
// sorts before all plain characters, so sorting by key text gives the same order and
// lets each entry be written straight into `out`.
WalkResult<void> AppendMask(std::string& out, const Mask& m, int depth) {
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  struct Entry {
    std::string text;
    const Mask* sub;
  };
  std::vector<Entry> entries;
  entries.reserve(EntryCount(m));
  if (m.any()) entries.push_back({"*", m.any()});
  for (const auto& [key, sub] : m.field_parts()) {
    if (sub) entries.push_back({MarshalFieldKey(key), sub.get()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.text < b.text; });
  bool first = true;
  for (const Entry& e : entries) {
    if (!first) out += ',';
    first = false;
    out += e.text;
    const size_t n = EntryCount(*e.sub);
    if (n == 0) {
      if (depth + 1 >= kMaxDepth) {
        return std::unexpected(WalkError::RecursionTooDeep().Within(e.text, ": "));
      }
      continue;
    }
    out += n == 1 ? "." : ".(";
    if (auto r = AppendMask(out, *e.sub, depth + 1); !r) {
      return std::unexpected(std::move(r.error()).Within(e.text, ": "));
    }
    if (n > 1) out += ')';
  }
  return {};
}

}  // namespace

quorix::Result<std::string> Mask::Marshal() const {
  std::string out;
  if (auto r = AppendMask(out, *this, 0); !r)
    return std::unexpected(std::move(r.error()).ToError());
  return out;
}

}  // namespace vosdk::fieldmask::mask
