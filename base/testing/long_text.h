// LongText: a long text of the kind an answer may hold, for the benchmarks of the output
// formats (cli/output/output_benchmark.cc, the fake platform's --long-texts).
//
//   LongText(10'000'000, false)   // "the disk holds a volume ...\n...", lines of twelve words
//   LongText(10'000'000, true)    // the same with a control or a bidirectional mark after
//                                 // every word: "the\t disk\x1b[1m holds\u202e ..."
#ifndef QUORIX_BASE_TESTING_LONG_TEXT_H_
#define QUORIX_BASE_TESTING_LONG_TEXT_H_

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace quorix::testing {

/// Some `bytes` of text (a word more at most) in lines of words, the last line ended too;
/// `dense` puts a control, a bidirectional control or a mark after every word.
inline std::string LongText(size_t bytes, bool dense) {
  static constexpr std::string_view kWords[] = {"the",    "disk",    "holds", "a",   "volume", "of",
                                                "blocks", "written", "once",  "and", "read"};
  static constexpr std::string_view kMarks[] = {"\t",     "\x1b[1m", "\u202e", "\u200e", "\r",
                                                "\u2066", "\x7f",    "\u2069", "\u200f", "\x01"};
  std::string text;
  text.reserve(bytes + 16);
  for (size_t i = 0; text.size() < bytes || text.empty(); ++i) {
    text.append(kWords[i % std::size(kWords)]);
    if (dense) text.append(kMarks[i % std::size(kMarks)]);
    text.push_back((i + 1) % 12 == 0 ? '\n' : ' ');
  }
  text.back() = '\n';
  return text;
}

}  // namespace quorix::testing

#endif  // QUORIX_BASE_TESTING_LONG_TEXT_H_
