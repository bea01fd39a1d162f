#include "cli/input/diff/unified_diff.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "base/lines.h"

namespace quorix::cli::io::diff {
namespace {

// Marks which lines of a are removed and which lines of b are added, for a shortest
// edit script, by bisecting on the middle snake of the two sequences (line ids).
class Myers {
 public:
  Myers(const std::vector<int>& a, const std::vector<int>& b)
      : a_(a), b_(b), removed_(a.size(), false), added_(b.size(), false) {}

  void Run() { Compare(0, static_cast<int64_t>(a_.size()), 0, static_cast<int64_t>(b_.size())); }
  const std::vector<bool>& removed() const { return removed_; }
  const std::vector<bool>& added() const { return added_; }

 private:
  void Compare(int64_t a_lo, int64_t a_hi, int64_t b_lo, int64_t b_hi) {
    while (a_lo < a_hi && b_lo < b_hi && a_[a_lo] == b_[b_lo]) ++a_lo, ++b_lo;
    while (a_lo < a_hi && b_lo < b_hi && a_[a_hi - 1] == b_[b_hi - 1]) --a_hi, --b_hi;
    if (a_lo == a_hi) {
      for (int64_t j = b_lo; j < b_hi; ++j) added_[j] = true;
      return;
    }
    if (b_lo == b_hi) {
      for (int64_t i = a_lo; i < a_hi; ++i) removed_[i] = true;
      return;
    }
    int64_t x = 0, y = 0;
    if (!Bisect(a_lo, a_hi, b_lo, b_hi, &x, &y)) {
      for (int64_t i = a_lo; i < a_hi; ++i) removed_[i] = true;
      for (int64_t j = b_lo; j < b_hi; ++j) added_[j] = true;
      return;
    }
    Compare(a_lo, a_lo + x, b_lo, b_lo + y);
    Compare(a_lo + x, a_hi, b_lo + y, b_hi);
  }

  // Finds a point (x, y) on a shortest path through the middle of the edit graph of
  // a[a_lo, a_hi) and b[b_lo, b_hi), relative to (a_lo, b_lo).
  bool Bisect(int64_t a_lo, int64_t a_hi, int64_t b_lo, int64_t b_hi, int64_t* out_x,
              int64_t* out_y) {
    const int64_t n = a_hi - a_lo;
    const int64_t m = b_hi - b_lo;
    const int64_t max_d = (n + m + 1) / 2;
    const int64_t offset = max_d;
    const int64_t length = 2 * max_d + 2;
    std::vector<int64_t> v1(static_cast<size_t>(length), -1);
    std::vector<int64_t> v2(static_cast<size_t>(length), -1);
    v1[offset + 1] = 0;
    v2[offset + 1] = 0;
    const int64_t delta = n - m;
    const bool front = (delta % 2) != 0;
    int64_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const auto A = [&](int64_t i) { return a_[a_lo + i]; };
    const auto B = [&](int64_t j) { return b_[b_lo + j]; };
    for (int64_t d = 0; d < max_d; ++d) {
      for (int64_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const int64_t k1o = offset + k1;
        int64_t x1 =
            (k1 == -d || (k1 != d && v1[k1o - 1] < v1[k1o + 1])) ? v1[k1o + 1] : v1[k1o - 1] + 1;
        int64_t y1 = x1 - k1;
        while (x1 < n && y1 < m && A(x1) == B(y1)) ++x1, ++y1;
        v1[k1o] = x1;
        if (x1 > n) {
          k1end += 2;
        } else if (y1 > m) {
          k1start += 2;
        } else if (front) {
          const int64_t k2o = offset + delta - k1;
          if (k2o >= 0 && k2o < length && v2[k2o] != -1 && x1 >= n - v2[k2o]) {
            *out_x = x1;
            *out_y = y1;
            return true;
          }
        }
      }
      for (int64_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const int64_t k2o = offset + k2;
        int64_t x2 =
            (k2 == -d || (k2 != d && v2[k2o - 1] < v2[k2o + 1])) ? v2[k2o + 1] : v2[k2o - 1] + 1;
        int64_t y2 = x2 - k2;
        while (x2 < n && y2 < m && A(n - x2 - 1) == B(m - y2 - 1)) ++x2, ++y2;
        v2[k2o] = x2;
        if (x2 > n) {
          k2end += 2;
        } else if (y2 > m) {
          k2start += 2;
        } else if (!front) {
          const int64_t k1o = offset + delta - k2;
          if (k1o >= 0 && k1o < length && v1[k1o] != -1) {
            const int64_t x1 = v1[k1o];
            const int64_t y1 = offset + x1 - k1o;
            if (x1 >= n - x2) {
              *out_x = x1;
              *out_y = y1;
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  const std::vector<int>& a_;
  const std::vector<int>& b_;
  std::vector<bool> removed_;
  std::vector<bool> added_;
};

// A run of equal lines or a run of changes: a[i1, i2) against b[j1, j2).
struct Opcode {
  bool equal;
  size_t i1, i2, j1, j2;
};

std::string Range(size_t start, size_t stop) {
  size_t beginning = start + 1;
  const size_t length = stop - start;
  if (length == 1) return fmt::format("{}", beginning);
  if (length == 0) beginning -= 1;
  return fmt::format("{},{}", beginning, length);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  const LineRange pieces = quorix::SplitLines(text);
  for (auto it = pieces.begin(); it != pieces.end(); ++it) lines.emplace_back(it.whole());
  lines.back() += "\n";
  return lines;
}

std::string UnifiedDiff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        int context) {
  // Lines as small ids, so that the algorithm compares numbers.
  std::unordered_map<std::string_view, int> ids;
  const auto id = [&](const std::string& line) {
    return ids.emplace(line, static_cast<int>(ids.size())).first->second;
  };
  std::vector<int> ia, ib;
  ia.reserve(a.size());
  ib.reserve(b.size());
  for (const std::string& line : a) ia.push_back(id(line));
  for (const std::string& line : b) ib.push_back(id(line));
  Myers myers(ia, ib);
  myers.Run();

  std::vector<Opcode> codes;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && !myers.removed()[i] && !myers.added()[j]) {
      const size_t i1 = i, j1 = j;
      while (i < a.size() && j < b.size() && !myers.removed()[i] && !myers.added()[j]) ++i, ++j;
      codes.push_back(Opcode{true, i1, i, j1, j});
      continue;
    }
    const size_t i1 = i, j1 = j;
    while (i < a.size() && myers.removed()[i]) ++i;
    while (j < b.size() && myers.added()[j]) ++j;
    codes.push_back(Opcode{false, i1, i, j1, j});
  }
  if (codes.empty() || (codes.size() == 1 && codes[0].equal)) return "";

  const size_t n = static_cast<size_t>(context);
  if (codes.front().equal) {
    Opcode& c = codes.front();
    c.i1 = std::max(c.i1, c.i2 > n ? c.i2 - n : 0);
    c.j1 = std::max(c.j1, c.j2 > n ? c.j2 - n : 0);
  }
  if (codes.back().equal) {
    Opcode& c = codes.back();
    c.i2 = std::min(c.i2, c.i1 + n);
    c.j2 = std::min(c.j2, c.j1 + n);
  }
  std::vector<std::vector<Opcode>> groups;
  std::vector<Opcode> group;
  for (Opcode c : codes) {
    if (c.equal && c.i2 - c.i1 > 2 * n) {
      group.push_back(Opcode{true, c.i1, std::min(c.i2, c.i1 + n), c.j1, std::min(c.j2, c.j1 + n)});
      groups.push_back(std::move(group));
      group.clear();
      c.i1 = std::max(c.i1, c.i2 - n);
      c.j1 = std::max(c.j1, c.j2 - n);
    }
    group.push_back(c);
  }
  if (!group.empty() && !(group.size() == 1 && group[0].equal)) groups.push_back(std::move(group));

  std::string out;
  for (const std::vector<Opcode>& g : groups) {
    out += fmt::format("@@ -{} +{} @@\n", Range(g.front().i1, g.back().i2),
                       Range(g.front().j1, g.back().j2));
    for (const Opcode& c : g) {
      if (c.equal) {
        for (size_t k = c.i1; k < c.i2; ++k) out += " " + a[k];
        continue;
      }
      for (size_t k = c.i1; k < c.i2; ++k) out += "-" + a[k];
      for (size_t k = c.j1; k < c.j2; ++k) out += "+" + b[k];
    }
  }
  return out;
}

}  // namespace quorix::cli::io::diff
