// The few edits that make one text of another. The help page of a command reached through
// an alias is the command's own page with the path typed in two places and an ALIAS block,
// so the generator stores it as the edits that make it of the own page.
//
//   std::vector<TextEdit> edits = EditsBetween(own_page, alias_page);   // build time
//   ApplyEdits(own_page, edits) == alias_page
#ifndef QUORIX_MAIN_STORED_TEXT_EDITS_H_
#define QUORIX_MAIN_STORED_TEXT_EDITS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::entry {

/// One change, read from where the edit before it ended in the first text.
struct TextEdit {
  /// Bytes of the first text kept as they are.
  size_t keep = 0;
  /// Bytes of the first text left out after those.
  size_t drop = 0;
  /// The text written in their place.
  std::string insert;

  bool operator==(const TextEdit&) const = default;
};

/// Edits that make `to` of `from`, in order: the fewest lines removed and added, each
/// changed stretch then narrowed to the bytes that differ ("compute instance" to
/// "compute v1 instance" inserts "v1 ").
std::vector<TextEdit> EditsBetween(std::string_view from, std::string_view to);

/// `from` with `edits` applied; an edit past the end of `from` keeps and drops what is left.
std::string ApplyEdits(std::string_view from, std::span<const TextEdit> edits);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TEXT_EDITS_H_
