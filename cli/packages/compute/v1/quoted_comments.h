// For tests: the schema comments that the compute commands' help texts quote, read from
// testdata/schema-comments.txt (its head says the format).
#ifndef QUORIX_CLI_PACKAGES_COMPUTE_V1_QUOTED_COMMENTS_H_
#define QUORIX_CLI_PACKAGES_COMPUTE_V1_QUOTED_COMMENTS_H_

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::generated::compute::v1::quoted {

struct QuotedComment {
  std::vector<std::string> path;  ///< the command's names below `compute`
  std::string where;              ///< "help" or "schema"
  std::string text;
};

/// The entries of `file`; none when it cannot be read.
inline std::vector<QuotedComment> ReadQuotedComments(const std::string& file) {
  std::vector<QuotedComment> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.starts_with('#')) continue;
    const size_t a = line.find(" | ");
    const size_t b = a == std::string::npos ? a : line.find(" | ", a + 3);
    if (b == std::string::npos) continue;
    QuotedComment c;
    std::istringstream words(line.substr(0, a));
    for (std::string w; words >> w;) c.path.push_back(w);
    c.where = line.substr(a + 3, b - a - 3);
    c.text = line.substr(b + 3);
    out.push_back(std::move(c));
  }
  return out;
}

/// `text` with every run of blanks made one blank: help pads its columns.
inline std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' && out.ends_with(' ')) continue;
    out += ch;
  }
  return out;
}

}  // namespace quorix::cli::generated::compute::v1::quoted

#endif  // QUORIX_CLI_PACKAGES_COMPUTE_V1_QUOTED_COMMENTS_H_
