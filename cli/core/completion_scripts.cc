#include "cli/core/completion_scripts.h"

#include <fmt/format.h>

#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"

namespace quorix::cli {
namespace {

// @PROG@ is the program's name, @NAME@ the same made fit for a shell function name,
// @REQUEST@ the request command (with or without descriptions).

constexpr std::string_view kBashScript = R"SCRIPT(# bash completion for @PROG@
#
# Load it into the current shell:   source <(@PROG@ completion bash)
# or save its output where bash-completion looks for completions.

# __@NAME@_words: the words of the line up to the cursor, into `words` and `cword`,
# joined again where bash broke them at "=" or ":" without blanks in between.
__@NAME@_words() {
    local line=${COMP_LINE:0:COMP_POINT} rest w i
    words=()
    for (( i = 0; i < ${#COMP_WORDS[@]} && i <= COMP_CWORD; i++ )); do
        w=${COMP_WORDS[i]}
        rest=${line#"${line%%[![:space:]]*}"}
        if (( i > 0 && ${#rest} == ${#line} && ${#words[@]} > 0 )); then
            words[${#words[@]}-1]+=$w
        else
            words+=("$w")
        fi
        line=${rest#"$w"}
    done
    cword=$(( ${#words[@]} - 1 ))
}

# __@NAME@_dequote WORD: the word without its quoting, into __@NAME@_word. Only quotes
# and backslashes are removed; nothing in the word is evaluated.
__@NAME@_dequote() {
    local w=$1
    case $w in
        \'*) w=${w#\'}; w=${w%\'} ;;
        \"*) w=${w#\"}; w=${w%\"}; w=${w//\\\"/\"} ;;
        *)
            w=${w//\\\\/$'\001'}
            w=${w//\\/}
            w=${w//$'\001'/\\}
            [[ $w == "~/"* ]] && w=$HOME/${w#"~/"}
            ;;
    esac
    __@NAME@_word=$w
}

__@NAME@_complete() {
    local words cword cur prog prefix="" out line c directive=""
    local -a args=() comps=()
    local __@NAME@_word
    COMPREPLY=()
    __@NAME@_words
    for (( c = 1; c < cword; c++ )); do
        __@NAME@_dequote "${words[c]}"
        args+=("$__@NAME@_word")
    done
    __@NAME@_dequote "${words[cword]}"
    cur=$__@NAME@_word
    __@NAME@_dequote "${words[0]}"
    prog=$__@NAME@_word

    out=$("$prog" @REQUEST@ "${args[@]}" "$cur" 2>/dev/null)
    while IFS='' read -r line; do
        comps+=("$line")
    done <<< "$out"
    if (( ${#comps[@]} > 0 )) && [[ ${comps[${#comps[@]}-1]} =~ ^:([0-9]+)$ ]]; then
        directive=${BASH_REMATCH[1]}
        unset 'comps[${#comps[@]}-1]'
    fi
    # No directive: the program failed; offer nothing.
    [[ -n $directive ]] || return 0
    (( directive & 1 )) && return 0
    (( directive & 2 )) && compopt -o nospace 2>/dev/null
    (( directive & 32 )) && compopt -o nosort 2>/dev/null

    # In "--flag=value" bash completes the part after "=".
    if [[ $cur == -*=* ]]; then
        prefix=${cur%%=*}=
        cur=${cur#*=}
    fi
    if (( directive & 8 )); then
        local pattern=""
        for c in "${comps[@]}"; do
            c=${c%%$'\t'*}
            [[ -n $c ]] && pattern+=${pattern:+|}${c#.}
        done
        compopt -o filenames 2>/dev/null
        local had_extglob=0
        shopt -q extglob && had_extglob=1
        shopt -s extglob
        mapfile -t COMPREPLY < <(compgen -f -X "!*.@($pattern)" -- "$cur"; compgen -d -- "$cur")
        (( had_extglob )) || shopt -u extglob
    elif (( directive & 16 )); then
        compopt -o filenames 2>/dev/null
        if (( ${#comps[@]} > 0 )) && [[ -n ${comps[0]} ]]; then
            mapfile -t COMPREPLY < <(cd -- "${comps[0]%%$'\t'*}" 2>/dev/null && compgen -d -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        fi
    else
        for c in "${comps[@]}"; do
            c=${c%%$'\t'*}
            if [[ -n $c && $c == "$cur"* ]]; then
                printf -v c '%q' "$c"
                COMPREPLY+=("$c")
            fi
        done
        if (( ${#COMPREPLY[@]} == 0 )) && ! (( directive & 4 )); then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
    fi

    # Bash replaces only what follows the last "=" or ":" it breaks words at.
    if [[ -n $prefix && $COMP_WORDBREAKS != *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    fi
    if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
        local colon_prefix=${cur%"${cur##*:}"}
        COMPREPLY=("${COMPREPLY[@]#"$colon_prefix"}")
    fi
    return 0
}

complete -F __@NAME@_complete @PROG@
)SCRIPT";

constexpr std::string_view kZshScript = R"SCRIPT(#compdef @PROG@
# zsh completion for @PROG@
#
# Load it into the current shell:   source <(@PROG@ completion zsh)
# or save its output as "_@PROG@" in a directory of $fpath.

_@NAME@() {
    local cur=${(Q)words[CURRENT]} out line value desc directive
    local -a args lines candidates opts globs
    args=("${(@Q)words[2,CURRENT-1]}")
    out=$("${(Q)words[1]}" @REQUEST@ "${args[@]}" "$cur" 2>/dev/null)
    lines=("${(@f)out}")
    [[ ${lines[-1]} == :<-> ]] || return 1
    directive=${lines[-1]#:}
    lines=("${(@)lines[1,-2]}")
    (( directive & 1 )) && return 1
    # In "--flag=value" only the value is completed.
    [[ $cur == -*=* ]] && compset -P '*='
    if (( directive & 8 )); then
        for line in $lines; do globs+=("${${line%%$'\t'*}#.}"); done
        _files -g "*.(${(j:|:)globs})"
        return
    fi
    if (( directive & 16 )); then
        if (( ${#lines} > 0 )) && [[ -n ${lines[1]} ]]; then
            _files -/ -W "${lines[1]%%$'\t'*}"
        else
            _files -/
        fi
        return
    fi
    for line in $lines; do
        [[ -z $line ]] && continue
        value=${line%%$'\t'*}
        value=${value//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            desc=${line#*$'\t'}
            candidates+=("$value:$desc")
        else
            candidates+=("$value")
        fi
    done
    (( directive & 2 )) && opts+=(-S '')
    if (( ${#candidates} > 0 )); then
        _describe 'completions' candidates "${opts[@]}" && return 0
    fi
    (( directive & 4 )) || _files
}

if [[ ${funcstack[1]} == _@NAME@ ]]; then
    _@NAME@ "$@"
else
    compdef _@NAME@ @PROG@
fi
)SCRIPT";

constexpr std::string_view kFishScript = R"SCRIPT(# fish completion for @PROG@
#
# Load it into the current shell:   @PROG@ completion fish | source
# or save its output as ~/.config/fish/completions/@PROG@.fish

function __@NAME@_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l out ($tokens[1] @REQUEST@ $tokens[2..-1] $cur 2>/dev/null)
    if test (count $out) -eq 0; or not string match -qr '^:[0-9]+$' -- $out[-1]
        return
    end
    set -l directive (string sub -s 2 -- $out[-1])
    set -e out[-1]
    if test (math "bitand($directive, 1)") -ne 0
        return
    end
    # In "--flag=value" only the value is completed; fish replaces the whole token.
    set -l prefix ''
    if string match -qr '^-[^=]*=' -- $cur
        set prefix (string replace -r '=.*' '=' -- $cur)
        set cur (string replace -r '^[^=]*=' '' -- $cur)
    end
    if test (math "bitand($directive, 8)") -ne 0
        set -l exts
        for line in $out
            set -a exts (string replace -r '^\.' '' -- (string split -m1 \t -- $line)[1])
        end
        for f in (__fish_complete_path $cur)
            set -l name (string split -m1 \t -- $f)[1]
            if string match -qr '/$' -- $name; or contains -- (string replace -r '.*\.' '' -- $name) $exts
                echo $prefix$name
            end
        end
        return
    end
    if test (math "bitand($directive, 16)") -ne 0
        for d in (__fish_complete_directories $cur)
            echo $prefix$d
        end
        return
    end
    set -l found 0
    for line in $out
        set -l value (string split -m1 \t -- $line)[1]
        if test -n "$value"; and test (string sub -l (string length -- "$cur") -- $value) = "$cur"
            set found 1
            echo $prefix$line
        end
    end
    if test $found -eq 0; and test (math "bitand($directive, 4)") -eq 0
        for f in (__fish_complete_path $cur)
            echo $prefix$f
        end
    end
end

complete -c @PROG@ -e
complete -c @PROG@ -f -a '(__@NAME@_complete)'
)SCRIPT";

constexpr std::string_view kPowerShellScript = R"SCRIPT(# PowerShell completion for @PROG@
#
# Load it into the current session:   @PROG@ completion powershell | Out-String | Invoke-Expression
# or add that line to your PowerShell profile.

Register-ArgumentCompleter -CommandName '@PROG@' -Native -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $elements = @($CommandAst.CommandElements | Where-Object { $_.Extent.StartOffset -lt $CursorPosition })
    $program = $elements[0].Extent.Text
    $count = $elements.Count
    if ($WordToComplete -ne '') { $count-- }
    $words = @()
    for ($i = 1; $i -lt $count; $i++) {
        $e = $elements[$i]
        if ($e -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $words += $e.Value
        } else {
            $words += $e.Extent.Text
        }
    }
    $cur = $WordToComplete.Trim("'", '"')
    $curArg = $cur
    # PowerShell before 7.3 drops empty arguments to programs.
    if ($cur -eq '' -and $PSVersionTable.PSVersion -lt [version]'7.3') { $curArg = '""' }

    $out = @(& $program '@REQUEST@' @words $curArg 2>$null)
    if ($out.Count -eq 0 -or $out[-1] -notmatch '^:(\d+)$') { return }
    $directive = [int]$Matches[1]
    $lines = @()
    if ($out.Count -gt 1) { $lines = $out[0..($out.Count - 2)] }
    if ($directive -band 1) { return }

    # In "--flag=value" only the value is completed.
    $prefix = ''
    if ($cur -match '^(-[^=]*=)(.*)$') { $prefix = $Matches[1]; $cur = $Matches[2] }

    if (($directive -band 8) -or ($directive -band 16)) {
        $exts = @($lines | ForEach-Object { ($_ -split "`t", 2)[0].TrimStart('.') })
        Get-ChildItem -Path "$cur*" -ErrorAction SilentlyContinue | Where-Object {
            $_.PSIsContainer -or (($directive -band 8) -and ($exts -contains $_.Extension.TrimStart('.')))
        } | ForEach-Object {
            [System.Management.Automation.CompletionResult]::new($prefix + $_.Name, $_.Name, 'ProviderItem', $_.Name)
        }
        return
    }

    $results = @()
    foreach ($line in $lines) {
        $parts = $line -split "`t", 2
        $value = $parts[0]
        if ($value -eq '' -or -not $value.StartsWith($cur, [System.StringComparison]::Ordinal)) { continue }
        $desc = if ($parts.Count -gt 1 -and $parts[1] -ne '') { $parts[1] } else { $value }
        $text = $prefix + $value
        if ($text -match '[\s"''`$(){};,&|<>@#]') { $text = "'" + $text.Replace("'", "''") + "'" }
        $results += [System.Management.Automation.CompletionResult]::new($text, $value, 'ParameterValue', $desc)
    }
    if ($results.Count -eq 0 -and ($directive -band 4)) {
        # An empty result keeps PowerShell from offering file names.
        return [System.Management.Automation.CompletionResult]::new("''", ' ', 'ParameterValue', ' ')
    }
    $results
}
)SCRIPT";

std::string FunctionName(std::string_view program) {
  std::string out;
  for (char c : program) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += ok ? c : '_';
  }
  return out;
}

std::string Fill(std::string_view script, std::string_view program, bool descriptions) {
  const std::string name = FunctionName(program);
  const std::string_view request = descriptions ? kShellCompRequestCmd : kShellCompNoDescRequestCmd;
  std::string out;
  out.reserve(script.size() + 256);
  for (size_t i = 0; i < script.size();) {
    if (script.substr(i).starts_with("@PROG@")) {
      out += program;
      i += 6;
    } else if (script.substr(i).starts_with("@NAME@")) {
      out += name;
      i += 6;
    } else if (script.substr(i).starts_with("@REQUEST@")) {
      out += request;
      i += 9;
    } else {
      out += script[i++];
    }
  }
  return out;
}

struct Shell {
  std::string_view name;
  std::string (*script)(std::string_view, bool);
  std::string_view load;  // how to load it, for the long help
  // What the shell needs before that line loads the script, for the long help: the one
  // place a newcomer learns why the line fails.
  std::string_view needs;
};

// Adds the command of each shell to `completion`.
void AddShellCommands(Command& completion, std::string_view program,
                      const CompletionOptions& options);

}  // namespace

std::string BashCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kBashScript, program, descriptions);
}

std::string ZshCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kZshScript, program, descriptions);
}

std::string FishCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kFishScript, program, descriptions);
}

std::string PowerShellCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kPowerShellScript, program, descriptions);
}

std::unique_ptr<Command> NewCompletionCommand(std::string_view program,
                                              const CompletionOptions& options) {
  auto completion = std::make_unique<Command>("completion");
  completion->SetShort("Generate the autocompletion script for the specified shell");
  // Joined, not formatted: every run's tree makes this command.
  std::string long_text = "Generate the autocompletion script for ";
  long_text += program;
  long_text +=
      " for the specified shell.\nSee each sub-command's help for details on how to use the "
      "generated script.\n";
  completion->SetLong(std::move(long_text));
  completion->SetArgsValidator(NoArgs);
  completion->SetValidArgsFunction(NoFileCompletions);
  completion->SetHidden(options.hidden_default_cmd);

  // The shells' commands are made when first asked for: every run's tree has this command,
  // few lines reach its children.
  completion->SetChildrenBuilder([program = std::string(program), options](Command& completion) {
    AddShellCommands(completion, program, options);
  });
  return completion;
}

namespace {

void AddShellCommands(Command& completion, std::string_view program,
                      const CompletionOptions& options) {
  const bool no_desc_flag = !options.disable_no_desc_flag && !options.disable_descriptions;
  const Shell shells[] = {
      {"bash", BashCompletionScript, "source <({0} completion bash)",
       "The script needs bash 4 or later, and nothing loaded before it.\n"},
      {"zsh", ZshCompletionScript, "source <({0} completion zsh)",
       "The script needs the completion system of zsh, loaded before it: without it, zsh "
       "answers \"command not found: compdef\". If your start-up file does not load it, put "
       "this line before that one:\n\n\tautoload -U compinit; compinit\n"},
      {"fish", FishCompletionScript, "{0} completion fish | source",
       "The script needs fish 3.1 or later, and nothing loaded before it.\n"},
      {"powershell", PowerShellCompletionScript,
       "{0} completion powershell | Out-String | Invoke-Expression",
       "The script needs PowerShell 5 or later, and nothing loaded before it.\n"},
  };
  for (const Shell& shell : shells) {
    auto sub = std::make_unique<Command>(Text::Borrowed(shell.name));
    sub->SetShort(fmt::format("Generate the autocompletion script for {}", shell.name));
    sub->SetLong(fmt::format(
        "Generate the autocompletion script for the {0} shell.\n\nTo load completions in your "
        "current shell session:\n\n\t{1}\n\n{2}\nTo load completions for every new session, "
        "add that line to the start-up file of your shell.\n",
        shell.name, fmt::format(fmt::runtime(shell.load), program), shell.needs));
    sub->SetArgsValidator(NoArgs);
    sub->SetValidArgsFunction(NoFileCompletions);
    Command* raw = sub.get();
    if (no_desc_flag) {
      // The flag's variable lives with the command: a small box owned by the builder.
      auto no_descriptions = std::make_shared<bool>(false);
      raw->Flags().BoolVar(no_descriptions.get(), "no-descriptions", false,
                           "disable completion descriptions");
      sub->SetRun([shell, program = std::string(program), no_descriptions,
                   descriptions = !options.disable_descriptions](CommandRun& c, Args) -> Status {
        c.OutOrStdout() << shell.script(program, descriptions && !*no_descriptions);
        return Ok();
      });
    } else {
      sub->SetRun([shell, program = std::string(program),
                   descriptions = !options.disable_descriptions](CommandRun& c, Args) -> Status {
        c.OutOrStdout() << shell.script(program, descriptions);
        return Ok();
      });
    }
    completion.AddCommand(std::move(sub));
  }
}

}  // namespace

}  // namespace quorix::cli
