// The tree of commands as its readers walk it: the children of a command lent as pointers,
// const ones through a const command (command.h: a tree held as const is const), and the
// order children are listed in.
//
//   for (const Command* child : std::as_const(cmd).Commands()) names.push_back(child->Name());
#ifndef QUORIX_CLI_CORE_COMMAND_TREE_H_
#define QUORIX_CLI_CORE_COMMAND_TREE_H_

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace quorix::cli {

class Command;

/// The children of a command, in listing order, as pointers: `Command*` when the command is
/// held as one that may change, `const Command*` when it is held as const, so that a reader
/// of a const tree reaches only const commands.
template <typename C>
class ChildList {
 public:
  using Owned = std::vector<std::unique_ptr<Command>>;
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = C*;
    using pointer = C* const*;
    using reference = C*;
    iterator() = default;
    explicit iterator(Owned::const_iterator at) : at_(at) {}
    C* operator*() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) { return iterator(at_++); }
    bool operator==(const iterator&) const = default;

   private:
    Owned::const_iterator at_;
  };

  explicit ChildList(const Owned& children) : children_(&children) {}
  iterator begin() const { return iterator(children_->begin()); }
  iterator end() const { return iterator(children_->end()); }
  size_t size() const { return children_->size(); }
  bool empty() const { return children_->empty(); }
  C* operator[](size_t i) const { return (*children_)[i].get(); }
  C* front() const { return children_->front().get(); }
  C* back() const { return children_->back().get(); }

 private:
  const Owned* children_;
};

/// Whether children are added in name order (the default) or in the order added: the rule
/// holds for the children added while it is set.
void SetCommandSorting(bool sorted);
bool CommandSorting();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMMAND_TREE_H_
