#include "vosdk/proto/fieldmask/mask/parse.h"

#include <fmt/format.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vosdk/proto/fieldmask/mask/lexer.h"
#include "vosdk/proto/fieldmask/mask/unmarshal_error.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::Error;
using quorix::Result;

// The working tree of the parser. Within one step, every node of the active set that lacks
// the key (or the wildcard) receives the same new node, so the working tree is a graph
// whose nodes may have several parents: after "(a,b).c", a and b share c, and a later
// "a.c.d" extends it for both. The final copy expands it into a tree.
class WorkTree {
 public:
  using Id = uint32_t;
  using Set = std::vector<Id>;

  WorkTree() { nodes_.emplace_back(); }

  static constexpr Id kRoot = 0;

  // Replaces `set` by the children under `key` of its nodes.
  void StepKey(Set& set, std::string_view key) {
    Id fresh = kNone;
    for (Id& id : set) {
      auto [it, inserted] = edges_.try_emplace(Edge{id, key}, kNone);
      if (inserted) {
        if (fresh == kNone) fresh = NewNode();
        it->second = fresh;
        nodes_[id].children.emplace_back(key, fresh);
      }
      id = it->second;
    }
    Dedup(set);
  }

  // Replaces `set` by the wildcard parts of its nodes.
  void StepAny(Set& set) {
    Id fresh = kNone;
    for (Id& id : set) {
      if (nodes_[id].any == kNone) {
        if (fresh == kNone) fresh = NewNode();
        nodes_[id].any = fresh;
      }
      id = nodes_[id].any;
    }
    Dedup(set);
  }

  // Appends `more` to `set`, keeping each node once.
  void Union(Set& set, const Set& more) {
    set.insert(set.end(), more.begin(), more.end());
    Dedup(set);
  }

  // The tree below `id`, which sits at `depth`; counts the nodes it makes in `made` and
  // stops once they pass kMaxParsedNodes.
  WalkResult<Mask> Expand(Id id, int depth, size_t& made) const {
    if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
    if (++made > kMaxParsedNodes) return WalkFail(quorix::Error("too many nodes"));
    const Node& n = nodes_[id];
    Mask out;
    if (n.any != kNone) {
      auto any = Expand(n.any, depth + 1, made);
      if (!any) return std::unexpected(std::move(any.error()).Within("*: "));
      out.SetAny(std::make_unique<Mask>(std::move(*any)));
    }
    auto& parts = out.mutable_field_parts();
    parts.reserve(n.children.size());
    for (const auto& [key, child] : n.children) {
      auto sub = Expand(child, depth + 1, made);
      if (!sub) return std::unexpected(std::move(sub.error()).Within(key, ": "));
      parts.emplace(FieldKey(key), std::make_unique<Mask>(std::move(*sub)));
    }
    return out;
  }

 private:
  static constexpr Id kNone = UINT32_MAX;

  struct Node {
    Id any = kNone;
    std::vector<std::pair<std::string_view, Id>> children;  // in the order they were made
    uint32_t seen = 0;                                      // Dedup's mark
  };
  struct Edge {
    Id parent;
    std::string_view key;
    bool operator==(const Edge&) const = default;
  };
  struct EdgeHash {
    size_t operator()(const Edge& e) const {
      return std::hash<std::string_view>{}(e.key) * 31 + e.parent;
    }
  };

  Id NewNode() {
    nodes_.emplace_back();
    return static_cast<Id>(nodes_.size() - 1);
  }

  // Keeps the first of each node: applying a step to a node twice gives the same result,
  // and without this "(a,a).(a,a)…" would double the set at every group.
  void Dedup(Set& set) {
    ++mark_;
    size_t w = 0;
    for (Id id : set) {
      if (nodes_[id].seen == mark_) continue;
      nodes_[id].seen = mark_;
      set[w++] = id;
    }
    set.resize(w);
  }

  std::vector<Node> nodes_;
  std::unordered_map<Edge, Id, EdgeHash> edges_;  // keys point into the token list
  uint32_t mark_ = 0;
};

// One open group, the outermost list included.
struct Level {
  WorkTree::Set starts;  // the set the group was given
  WorkTree::Set ends;    // what its finished elements gave
  WorkTree::Set active;  // what the current element gives so far
  size_t pos = 0;        // the offset of its "(", 0 for the outermost list
};

enum class State { kFieldExpected, kSeparatorExpected, kGroupJustOpened };

}  // namespace

Result<Mask> Parse(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsWhitespace(text[first])) ++first;
  if (first == text.size()) return Mask();

  auto tokens = Tokenize(text);
  if (!tokens) return std::unexpected(Error::Wrap("tokenizer failure", tokens.error()));

  WorkTree tree;
  std::vector<Level> levels;
  levels.push_back(Level{{WorkTree::kRoot}, {}, {WorkTree::kRoot}, 0});
  State state = State::kFieldExpected;

  for (const Token& token : *tokens) {
    Level& level = levels.back();
    if (state == State::kGroupJustOpened) {
      state = token.type == TokenType::kRBrace ? State::kSeparatorExpected : State::kFieldExpected;
    }
    if (state == State::kFieldExpected) {
      switch (token.type) {
        case TokenType::kLBrace: {
          Level inner{level.active, {}, level.active, token.pos};
          levels.push_back(std::move(inner));
          state = State::kGroupJustOpened;
          continue;
        }
        case TokenType::kWildCard:
          tree.StepAny(level.active);
          state = State::kSeparatorExpected;
          continue;
        case TokenType::kPlainKey:
          tree.StepKey(level.active, token.value);
          state = State::kSeparatorExpected;
          continue;
        default:
          return std::unexpected(MakeUnmarshalError(
              text, token.pos,
              fmt::format("unexpected token {}, expecting field or submask", token.String())));
      }
    }
    switch (token.type) {
      case TokenType::kComma:
        // Kept as it comes (a node may repeat) and made unique once, when the group
        // closes: the outermost list can have thousands of elements.
        level.ends.insert(level.ends.end(), level.active.begin(), level.active.end());
        level.active = level.starts;
        state = State::kFieldExpected;
        continue;
      case TokenType::kDot:
        state = State::kFieldExpected;
        continue;
      case TokenType::kRBrace: {
        if (levels.size() == 1) {
          return std::unexpected(MakeUnmarshalError(text, token.pos, "unmatched right brace"));
        }
        Level closed = std::move(levels.back());
        levels.pop_back();
        Level& outer = levels.back();
        outer.active = std::move(closed.ends);
        tree.Union(outer.active, closed.active);
        continue;
      }
      default:
        return std::unexpected(MakeUnmarshalError(
            text, token.pos,
            fmt::format("unexpected token {}, expecting separator or closing brace",
                        token.String())));
    }
  }
  if (levels.size() > 1) {
    return std::unexpected(MakeUnmarshalError(text, levels.back().pos, "unclosed left brace"));
  }
  if (state != State::kSeparatorExpected) return quorix::Fail("unexpected end of mask");
  size_t made = 0;
  auto mask = tree.Expand(WorkTree::kRoot, 0, made);
  if (!mask && made > kMaxParsedNodes) {
    // The size of the whole text's mask, not of the path where the count ran out.
    return quorix::Fail(fmt::format("mask too large: more than {} nodes", kMaxParsedNodes));
  }
  return ToResult(std::move(mask));
}

quorix::Status Mask::UnmarshalText(std::string_view text) {
  auto parsed = Parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  *this = std::move(*parsed);
  return quorix::Ok();
}

}  // namespace vosdk::fieldmask::mask
