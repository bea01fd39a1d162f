// The external editor of the edit commands: which editor to run, the temporary file it
// edits, and the run itself.
//
// The editor comes from the first non-empty variable of a list (QUORIX_EDITOR, then
// EDITOR), else "vi". Its text is split into words the way a shell would read it (blanks
// separate words, quotes and backslashes keep characters literally), and the program runs
// by that argument vector with the file's absolute path as one more argument: no shell
// ever sees the path, so no file name can be taken for shell syntax.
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

/// The editor's program and its arguments; the file's path is added when it runs.
struct EditorCommand {
  std::vector<std::string> argv;

  /// The words joined by blanks, as error messages name the editor.
  std::string Text() const;
};

/// Splits a command line into words: runs of blanks (spaces, tabs, line breaks) separate
/// words; inside single quotes every character is literal; inside double quotes a
/// backslash keeps a following `"`, `\`, `$` or "`" literally (and drops a following
/// line break); elsewhere a backslash keeps the next character literally. Nothing is
/// expanded. Fails on an unterminated quote or a trailing backslash.
Result<std::vector<std::string>> SplitCommandLine(std::string_view text);

/// The editor of the first variable of `variables` that `env` holds non-empty, else
/// "vi", split into words. Fails when the text cannot be split ("invalid editor command
/// %q: %w") or holds no word ("no editor defined").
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
/// moment), restores the terminal, writes `interrupted_note` (complete lines) to standard error,
/// removes the client's transient files and ends this process with exit status 1, leaving the
/// file at `path` as the editor left it. Errors: "no editor defined, can't
/// open %s" for an empty command, "unable to launch the editor %q" when the program cannot be
/// found (followed by the look-up's reason where it lies only in a folder that an empty or
/// relative entry of PATH names), "there was a problem with the editor %q" for any other
/// failure, a non-zero exit status included (the editor named by Text()).
Status Launch(const EditorCommand& editor, const std::string& path, const Environment& env,
              std::string_view interrupted_note = {});

/// The whole content of the file at `path`.
Result<std::string> ReadFile(const std::string& path);

/// Whether something is at `path`: true unless asking for it says it does not exist.
bool MayExist(const std::string& path);

}  // namespace quorix::cli::io::editor

#endif  // QUORIX_CLI_INPUT_EDITOR_EDITOR_H_
