#include "main/stored/text_edits.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/lines.h"

namespace quorix::entry {
namespace {

// The lines of `text`, each with its "\n" (the last one may have none).
std::vector<std::string_view> WholeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const LineRange all = Lines(text);
  for (auto it = all.begin(); it != all.end(); ++it) lines.push_back(it.whole());
  return lines;
}

// The lines of `a` and `b` that stay, as pairs of their indexes in order: Myers' greedy
// search for the fewest lines removed and added. Pages differ in a few lines, so the search
// ends after a few rounds; each round's furthest points are kept to walk back the path.
std::vector<std::pair<size_t, size_t>> KeptLines(const std::vector<std::string_view>& a,
                                                 const std::vector<std::string_view>& b) {
  const auto n = static_cast<std::ptrdiff_t>(a.size());
  const auto m = static_cast<std::ptrdiff_t>(b.size());
  const std::ptrdiff_t max = n + m;
  // v[max + k]: the furthest x reached on diagonal k (y = x - k).
  std::vector<std::ptrdiff_t> v(static_cast<size_t>(2 * max + 3), 0);
  const auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& {
    return v[static_cast<size_t>(max + 1 + k)];
  };
  // rounds[d]: the diagonals -d..d of v as round d found them.
  std::vector<std::vector<std::ptrdiff_t>> rounds;
  std::ptrdiff_t end_d = 0;
  for (std::ptrdiff_t d = 0; d <= max; ++d) {
    bool done = false;
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = k == -d || (k != d && at(k - 1) < at(k + 1)) ? at(k + 1) : at(k - 1) + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) ++x, ++y;
      at(k) = x;
      if (x >= n && y >= m) done = true;
    }
    rounds.emplace_back(v.begin() + (max + 1 - d), v.begin() + (max + 2 + d));
    if (done) {
      end_d = d;
      break;
    }
  }
  std::vector<std::pair<size_t, size_t>> kept;
  std::ptrdiff_t x = n;
  std::ptrdiff_t y = m;
  for (std::ptrdiff_t d = end_d; d > 0; --d) {
    const std::vector<std::ptrdiff_t>& before = rounds[static_cast<size_t>(d - 1)];
    const auto was = [&](std::ptrdiff_t k) { return before[static_cast<size_t>(k + d - 1)]; };
    const std::ptrdiff_t k = x - y;
    const std::ptrdiff_t prev_k = k == -d || (k != d && was(k - 1) < was(k + 1)) ? k + 1 : k - 1;
    const std::ptrdiff_t prev_x = was(prev_k);
    const std::ptrdiff_t prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) {
      --x, --y;
      kept.emplace_back(x, y);
    }
    x = prev_x;
    y = prev_y;
  }
  while (x > 0 && y > 0) {
    --x, --y;
    kept.emplace_back(x, y);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

}  // namespace

std::vector<TextEdit> EditsBetween(std::string_view from, std::string_view to) {
  const std::vector<std::string_view> a = WholeLines(from);
  const std::vector<std::string_view> b = WholeLines(to);
  // The byte offset of each line, and of the end.
  const auto offsets = [](const std::vector<std::string_view>& lines) {
    std::vector<size_t> at{0};
    for (std::string_view l : lines) at.push_back(at.back() + l.size());
    return at;
  };
  const std::vector<size_t> a_at = offsets(a);
  const std::vector<size_t> b_at = offsets(b);
  std::vector<std::pair<size_t, size_t>> kept = KeptLines(a, b);
  kept.emplace_back(a.size(), b.size());

  std::vector<TextEdit> edits;
  size_t done = 0;  // the end of the last edit in `from`
  size_t i = 0;
  size_t j = 0;
  for (const auto& [ki, kj] : kept) {
    if (ki > i || kj > j) {
      // Lines i..ki of `from` become lines j..kj of `to`; only the bytes between their
      // common beginning and end change.
      std::string_view old_text = from.substr(a_at[i], a_at[ki] - a_at[i]);
      std::string_view new_text = to.substr(b_at[j], b_at[kj] - b_at[j]);
      const size_t prefix =
          std::mismatch(old_text.begin(), old_text.end(), new_text.begin(), new_text.end()).first -
          old_text.begin();
      old_text.remove_prefix(prefix);
      new_text.remove_prefix(prefix);
      const size_t suffix =
          std::mismatch(old_text.rbegin(), old_text.rend(), new_text.rbegin(), new_text.rend())
              .first -
          old_text.rbegin();
      old_text.remove_suffix(suffix);
      new_text.remove_suffix(suffix);
      const size_t start = a_at[i] + prefix;
      edits.push_back(
          {.keep = start - done, .drop = old_text.size(), .insert = std::string(new_text)});
      done = start + old_text.size();
    }
    i = ki + 1;
    j = kj + 1;
  }
  return edits;
}

std::string ApplyEdits(std::string_view from, std::span<const TextEdit> edits) {
  std::string out;
  size_t at = 0;
  for (const TextEdit& e : edits) {
    const size_t keep = std::min(e.keep, from.size() - at);
    out.append(from.substr(at, keep));
    at += keep;
    at += std::min(e.drop, from.size() - at);
    out += e.insert;
  }
  out.append(from.substr(at));
  return out;
}

}  // namespace quorix::entry
