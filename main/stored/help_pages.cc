#include "main/stored/help_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "cli/core/annotations.h"
#include "cli/core/context.h"
#include "cli/core/line_run.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"
#include "main/stored/record_stream.h"
#include "main/stored/text_edits.h"

namespace quorix::entry {
namespace {

constexpr std::string_view kBlockBreak = "\n\n";

// FNV-1a.
uint32_t PathHash(std::string_view path) {
  uint32_t h = 2166136261u;
  for (const char c : path) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

void WritePage(RecordWriter& w, std::string_view path, std::string_view page) {
  std::vector<std::string_view> blocks;
  size_t start = 0;
  while (true) {
    const size_t at = page.find(kBlockBreak, start);
    if (at == std::string_view::npos) {
      blocks.push_back(page.substr(start));
      break;
    }
    blocks.push_back(page.substr(start, at - start));
    start = at + kBlockBreak.size();
  }
  w.S(path);
  w.U(blocks.size());
  for (std::string_view b : blocks) w.S(b);
}

// A command's own page: where its record is, and its text for the pages through aliases.
struct OwnPage {
  size_t record = 0;
  std::string text;
};

struct Collected {
  RecordWriter w;
  // Each page's path typed and record, in the order stored.
  std::vector<std::pair<std::string, size_t>> at;
  std::unordered_map<const cli::Command*, OwnPage> own;
};

void CollectOwn(cli::Command& cmd, const std::function<std::string(cli::Command&)>& render,
                Collected& c) {
  if (!cmd.Annotation(cli::kAliasOf).has_value()) {
    std::string path = cmd.CommandPath();
    OwnPage& page = c.own[&cmd];
    page.record = c.w.Position();
    page.text = render(cmd);
    WritePage(c.w, path, page.text);
    c.at.emplace_back(std::move(path), page.record);
  }
  for (const auto& child : cmd.Commands()) CollectOwn(*child, render, c);
}

// The pages of `cmd` and the commands below it reached by `words` (below the root) through
// aliases, as a run of those words reaches them: the command is given the context with the
// line its page names. An alias on the way leads to its original with the same words;
// `on_way` holds the originals being walked, so that aliases that lead back end the walk.
void CollectThrough(cli::Command& cmd, const std::vector<std::string>& words,
                    const std::function<std::string(cli::Command&)>& render, Collected& c,
                    std::unordered_set<std::string>& paths, std::set<cli::Command*>& on_way) {
  if (cmd.Annotation(cli::kAliasOf).has_value()) {
    cli::Command* original = cli::aliasing::ResolveOriginal(cmd);
    if (original == nullptr || original == &cmd || on_way.contains(original)) return;
    on_way.insert(original);
    CollectThrough(*original, words, render, c, paths, on_way);
    on_way.erase(original);
    return;
  }
  const auto own = c.own.find(&cmd);
  if (own == c.own.end()) return;
  cli::ResolvedLine line = Resolve(cmd.Root(), words);
  if (line.command != &cmd) return;
  std::string used = cli::TypedPath(line);
  if (paths.insert(used).second) {
    // The page as the line shows it: a showing of the command with the line, which leaves
    // the command's own context as it was.
    std::string page;
    {
      cli::LineRun showing(cmd, cli::WithLine(cmd.TreeContext(), std::move(line)));
      page = render(cmd);
    }
    const std::vector<TextEdit> edits = EditsBetween(own->second.text, page);
    c.at.emplace_back(used, c.w.Position());
    c.w.S(used);
    c.w.U(0);
    c.w.U(own->second.record);
    c.w.U(edits.size());
    for (const TextEdit& e : edits) {
      c.w.U(e.keep);
      c.w.U(e.drop);
      c.w.S(e.insert);
    }
  }
  for (const auto& child : cmd.Commands()) {
    std::vector<std::string> below = words;
    below.emplace_back(child->Name());
    CollectThrough(*child, below, render, c, paths, on_way);
  }
}

void CollectAliases(cli::Command& cmd, const std::function<std::string(cli::Command&)>& render,
                    Collected& c, std::unordered_set<std::string>& paths) {
  if (cmd.Annotation(cli::kAliasOf).has_value()) {
    std::set<cli::Command*> on_way;
    CollectThrough(cmd, cli::PathWordsBelowRoot(cmd), render, c, paths, on_way);
  }
  for (const auto& child : cmd.Commands()) CollectAliases(*child, render, c, paths);
}

// The text of a stored own page, its blocks joined by blank lines, read once from the
// start: each piece written or stepped over.
class OwnPageText {
 public:
  OwnPageText(RecordReader blocks, uint32_t count) : r_(blocks), left_(count) {}

  // Moves `n` bytes on (to the end at most), writing them to `out` unless it is null.
  void Advance(size_t n, std::ostream* out) {
    while (n > 0) {
      if (piece_.empty() && !NextPiece()) return;
      const size_t take = std::min(n, piece_.size());
      if (out != nullptr) out->write(piece_.data(), static_cast<std::streamsize>(take));
      piece_.remove_prefix(take);
      n -= take;
    }
  }

 private:
  bool NextPiece() {
    while (true) {
      if (break_next_) {
        piece_ = kBlockBreak;
        break_next_ = false;
        return true;
      }
      if (left_ == 0) return false;
      piece_ = r_.S();
      break_next_ = --left_ > 0;
      // An empty block is only the break after it.
      if (!piece_.empty()) return true;
    }
  }

  RecordReader r_;
  uint32_t left_;
  std::string_view piece_;
  bool break_next_ = false;
};

// The slot of `path`: its own, or the free one where it would go.
size_t FindSlot(const HelpPages& pages, std::string_view path) {
  const size_t mask = pages.slot_count - 1;
  for (size_t i = PathHash(path) & mask;; i = (i + 1) & mask) {
    const uint32_t slot = pages.slots[i];
    if (slot == 0) return i;
    RecordReader r(pages.blob, pages.records, pages.record_size, slot - 1);
    if (r.S() == path) return i;
  }
}

}  // namespace

HelpPages HelpPagesImage::View() const {
  return {.width = width,
          .blob = blob.data(),
          .blob_size = blob.size(),
          .records = records.data(),
          .record_size = records.size(),
          .slots = slots.data(),
          .slot_count = slots.size()};
}

HelpPagesImage BuildHelpPages(cli::Command& root,
                              const std::function<std::string(cli::Command&)>& render, int width) {
  Collected c;
  CollectOwn(root, render, c);
  // A path typed is stored once; a command's own path is its own page's.
  std::unordered_set<std::string> paths;
  for (const auto& [path, record] : c.at) paths.insert(path);
  CollectAliases(root, render, c, paths);
  HelpPagesImage image{.width = width, .blob = c.w.Blob(), .records = c.w.Records(), .slots = {}};
  // At most half the slots taken: a lookup reads one or two.
  image.slots.assign(std::bit_ceil(std::max<size_t>(2, 2 * c.at.size())), 0);
  const HelpPages view = image.View();
  for (const auto& [path, offset] : c.at)
    image.slots[FindSlot(view, path)] = static_cast<uint32_t>(offset + 1);
  return image;
}

std::string HelpPagesSource(const HelpPagesImage& image) {
  std::string out =
      "// Generated by quorix_tree_table_gen from the program's finished command tree.\n"
      "#include \"main/stored/help_pages_data.h\"\n\n"
      "namespace quorix::entry {\nnamespace {\n\n"
      "constexpr char kPageBlob[] =\n";
  AppendCxxStringLiteral(out, image.blob);
  out += ";\n\nconstexpr char kPageRecords[] =\n";
  AppendCxxStringLiteral(out, image.records);
  out += ";\n\nconstexpr uint32_t kPageSlots[] = {";
  for (size_t i = 0; i < image.slots.size(); ++i) {
    out += i % 16 == 0 ? "\n   " : "";
    out += fmt::format(" {},", image.slots[i]);
  }
  out += fmt::format(
      "\n}};\n\n}}  // namespace\n\n"
      "const HelpPages& ProgramHelpPages() {{\n"
      "  static constexpr HelpPages kPages{{{}, kPageBlob, {}, kPageRecords, {}, kPageSlots, "
      "{}}};\n"
      "  return kPages;\n}}\n\n}}  // namespace quorix::entry\n",
      image.width, image.blob.size(), image.records.size(), image.slots.size());
  return out;
}

bool WriteStoredHelpPage(const HelpPages& pages, std::string_view path, std::string_view used_path,
                         std::ostream& out) {
  if (pages.empty()) return false;
  const uint32_t slot = pages.slots[FindSlot(pages, used_path)];
  if (slot == 0) return false;
  RecordReader r(pages.blob, pages.records, pages.record_size, slot - 1);
  r.S();
  constexpr size_t kAll = std::numeric_limits<size_t>::max();
  if (const uint32_t blocks = r.U(); blocks > 0) {
    // A command's own page, which names no alias.
    if (used_path != path) return false;
    OwnPageText(r, blocks).Advance(kAll, &out);
    return true;
  }
  // Through aliases: the own page of the command at `path`, edited.
  RecordReader own(pages.blob, pages.records, pages.record_size, r.U());
  if (own.S() != path) return false;
  OwnPageText text(own, own.U());
  for (uint32_t n = r.U(); n > 0; --n) {
    text.Advance(r.U(), &out);
    text.Advance(r.U(), nullptr);
    const std::string_view insert = r.S();
    out.write(insert.data(), static_cast<std::streamsize>(insert.size()));
  }
  text.Advance(kAll, &out);
  return true;
}

std::vector<std::string_view> StoredHelpPagePaths(const HelpPages& pages) {
  std::vector<std::string_view> paths;
  RecordReader r(pages.blob, pages.records, pages.record_size, 0);
  while (!r.AtEnd()) {
    paths.push_back(r.S());
    if (uint32_t blocks = r.U(); blocks > 0) {
      for (; blocks > 0; --blocks) r.S();
    } else {
      r.U();
      for (uint32_t n = r.U(); n > 0; --n) {
        r.U();
        r.U();
        r.S();
      }
    }
  }
  return paths;
}

}  // namespace quorix::entry
