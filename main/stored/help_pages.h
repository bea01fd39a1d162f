// Help pages rendered at build time. The help a command prints where its output is no
// terminal is the same at every run of one build: the tree, its texts and the width (140
// columns) are fixed. So quorix_tree_table_gen renders that page for every command of
// the finished tree, and the program writes the stored page instead of making the
// Markdown page and rendering it, which is most of a large command's help.
//
//   build:  HelpPagesImage image = BuildHelpPages(root, cli::usage::PlainHelpPage, width);
//           HelpPagesSource(image)   // a C++ file defining ProgramHelpPages()
//   run:    WriteStoredHelpPage(ProgramHelpPages(), "quorix compute disk create",
//                               "quorix compute v1 disk create", out)
//
// Pages are found by the path typed. A command's own page is cut at its blank lines, and
// each distinct block is stored once (the global options, the flags that a create and an
// update share). Help reached through an alias names the path typed in its name line and
// input schema and has an ALIAS block, and is otherwise the command's own page: it is
// stored as the edits that make it of that page (main/stored/text_edits.h): some 70 bytes with
// its path, for a page of 3,000 on average.
#ifndef QUORIX_MAIN_STORED_HELP_PAGES_H_
#define QUORIX_MAIN_STORED_HELP_PAGES_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "main/stored/help_pages_data.h"

namespace quorix::entry {

/// The pages of a tree while they are built; View() reads them as the program does.
struct HelpPagesImage {
  int width = 0;
  std::string blob;
  std::string records;
  std::vector<uint32_t> slots;

  HelpPages View() const;
};

/// The page `render` gives for every command of `root`'s tree that is not an alias, the
/// root included, and for every command reached through an alias (an alias's original
/// and the commands below it, with the aliases on the way in their context, as a run
/// gives them), rendered at `width` (the width `render` renders at).
HelpPagesImage BuildHelpPages(cli::Command& root,
                              const std::function<std::string(cli::Command&)>& render, int width);

/// The C++ source that defines ProgramHelpPages() as `image`.
std::string HelpPagesSource(const HelpPagesImage& image);

/// Writes the stored page of the command at `path` reached as `used_path` (through
/// aliases; `path` itself when none was used) to `out`; false when there is none.
bool WriteStoredHelpPage(const HelpPages& pages, std::string_view path, std::string_view used_path,
                         std::ostream& out);

/// The paths typed of every stored page, in the order they were stored: the commands' own
/// paths, then those through aliases.
std::vector<std::string_view> StoredHelpPagePaths(const HelpPages& pages);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_HELP_PAGES_H_
