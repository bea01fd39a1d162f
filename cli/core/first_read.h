// Built on first read: the parts of a command the tree makes the first time a reader asks for
// them, its flags (Command::AddFlagsBuilder) and its children (Command::SetChildrenBuilder).
//
// The laziness pays: a tree of 3,000 generated commands is made in 0.88 ms with its flags left
// to their builders, against 8.7 ms made at once, and a help or completion line makes only the
// commands on its way and the lists it shows. Readers hold the tree as const (help, the walk,
// completion, the checks before a run); what a builder makes is what the reader would have
// found had the part been made at once, so making it changes nothing a reader can tell, and
// the command holds the pending builders and the parts they make in one member a const reader
// may fill (`Command::FirstRead`, the one `mutable` member of command.h).
//
// This is the one home of that change: the one place a command held as const is handed on as
// the command its parent owns (no command is ever made const), to its builders, and to who
// holds its tree as one that may change, for a command the walk named as const (the run, a
// help, Command::Owned). `scripts/check-layers` holds every other const_cast of a Command out
// of the program (its `command-cast` line).
//
//   void Command::EnsureChildren() const {
//     ...
//     builder(BuiltOnFirstRead(*this));
//   }
#ifndef QUORIX_CLI_CORE_FIRST_READ_H_
#define QUORIX_CLI_CORE_FIRST_READ_H_

namespace quorix::cli {

class Command;

/// `cmd` as the tree owns it, to make what a reader asks for first (see the file comment), or
/// to hand a command the walk named to who holds its tree (Command::Owned). Inline: readers on
/// every line's way ask it (a reference cast needs no complete type, so the header stands below the
/// command it serves).
inline Command& BuiltOnFirstRead(const Command& cmd) { return const_cast<Command&>(cmd); }

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_FIRST_READ_H_
