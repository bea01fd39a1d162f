// The external editor of the edit commands: which editor to run, the temporary file it
// edits, and the run itself.
//
// The editor comes from the first non-empty variable of a list (QUORIX_EDITOR, then
// EDITOR), else "vi". A text of one word is the program; one of several words, none of them
// quoted or escaped, is split at its blanks into the program and its arguments; a text that
// holds a quote or a backslash is the user's shell's to read (SHELL, else /bin/bash, with
// -c), so that `"$HOME/my bin/ed" -w` runs what it says. Either way the file's absolute
// path is one more argument, never a part of a command's text: through the shell the
// command is the text followed by "$1", and the path is $1; no file name is ever taken for
// shell syntax.
//
//   auto editor = ResolveEditor(kEditorVariables, io.env);
//   auto path = CreateTempFile(CleanFileNamePart(id) + "-", "-edit.yaml", text);
//   Status s = Launch(*editor, *path, io.env);   // the user edits; the terminal is restored after
//   auto edited = ReadFile(*path);
//
// The temporary file is created new (never an existing file, never through a link), in
// $TMPDIR or /tmp, readable and writable by its owner only: it holds the resource.
#ifndef QUORIX_CLI_INPUT_EDITOR_EDITOR_H_
#define QUORIX_CLI_INPUT_EDITOR_EDITOR_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::cli::io::editor {

/// The variables the editor is read from, in order of precedence.
inline constexpr std::string_view kEditorVariables[] = {"QUORIX_EDITOR", "EDITOR"};

/// The editor when no variable names one.
inline constexpr std::string_view kDefaultEditor = "vi";

/// The editor as it runs, the file's path added as its last argument.
struct EditorCommand {
  /// The program and its arguments: the editor's words, or the shell, "-c", the editor's
  /// text followed by ` "$1"`, and the shell's name ($0), the path then being $1.
  std::vector<std::string> argv;
  /// The editor's text where the shell reads it, else empty.
  std::string shell_text = {};

  /// The editor as error messages name it: the text the shell reads, else the words joined
  /// by blanks.
  std::string Text() const;
};

/// The shell that reads an editor's text when no SHELL names one.
inline constexpr std::string_view kDefaultShell = "/bin/bash";

/// The editor of the first variable of `variables` that `env` holds non-empty, else "vi"
/// (see the file comment; blanks are spaces, tabs and line breaks, a quote is `'` or `"`).
/// Fails when the text holds no word ("no editor defined").
Result<EditorCommand> ResolveEditor(std::span<const std::string_view> variables,
                                    const Environment& env);

/// A resource's ID or name made safe as part of a file name, and still recognisable:
/// path separators ("/", "\") and control characters become "_", leading dots are
/// dropped, and the text is cut to at most 100 bytes (never inside a UTF-8 sequence).
std::string CleanFileNamePart(std::string_view text);

/// The directory temporary files go to: $TMPDIR of `env` when set and non-empty, else
/// "/tmp".
std::string TempDirectory(const Environment& env);

/// Creates a new file named `prefix`, ten random digits and `suffix` in TempDirectory(env),
/// with mode 0600, holding `text`; returns its absolute path. `prefix` and `suffix` must
/// hold no path separator. When writing fails, the file is removed again.
Result<std::string> CreateTempFile(std::string_view prefix, std::string_view suffix,
                                   std::string_view text, const Environment& env);

/// Runs the editor on `path` with this process's standard input, output and error, in the
/// run's environment `env` (its PATH finds the program), and waits for it. The terminal's state (of
/// standard input, else of the controlling terminal) is saved before and restored after. The
/// interrupt and quit keys are the editor's: this process ignores SIGINT and SIGQUIT until it
/// ends. A hang-up or terminate signal meanwhile ends the editor (sent on to it, killed after a
/// moment), restores the terminal (from the terminal's foreground group only: a job that is
/// stopped or in the background leaves the modes to the shell, and ends all the same), writes
/// `interrupted_note` (complete lines) to standard error, removes the client's transient files
/// and ends this process with exit status 1, leaving the file at `path` as the editor left it.
/// Errors: "no editor defined, can't open %s" for an empty command, "unable to launch the editor
/// %q" when the program cannot be found (followed by the look-up's reason where it lies only in a
/// folder that an empty or relative entry of PATH names), "there was a problem with the editor %q"
/// for any other failure, a non-zero exit status included (the editor named by Text()).
Status Launch(const EditorCommand& editor, const std::string& path, const Environment& env,
              std::string_view interrupted_note = {});

/// The whole content of the file at `path`.
Result<std::string> ReadFile(const std::string& path);

/// Whether something is at `path`: true unless asking for it says it does not exist.
bool MayExist(const std::string& path);

}  // namespace quorix::cli::io::editor

#endif  // QUORIX_CLI_INPUT_EDITOR_EDITOR_H_
