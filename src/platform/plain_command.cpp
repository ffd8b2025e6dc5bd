// Which command lines the shell would run as one program with its words as
// the arguments, so that the program can be started without the shell.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/command.h"

namespace kalvorin {
namespace {

// Characters that no shell of the POSIX family gives a meaning of its own
// inside a word ('=' only after the first word: there it would assign).
bool is_plain_character(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_./+,:@%=-").find(c) != std::string_view::npos;
}

// The builtins and reserved words of the usual /bin/sh shells: the shell
// itself runs these, or gives them a meaning, rather than a program.
constexpr auto kShellWords = std::to_array<std::string_view>({
    "!",      ".",        ":",       "[",         "[[",       "]]",      "{",       "}",
    "alias",  "bg",       "bind",    "break",     "builtin",  "caller",  "case",    "cd",
    "chdir",  "command",  "compgen", "complete",  "continue", "coproc",  "declare", "dirs",
    "disown", "do",       "done",    "echo",      "elif",     "else",    "enable",  "esac",
    "eval",   "exec",     "exit",    "export",    "false",    "fc",      "fg",      "fi",
    "for",    "function", "getopts", "hash",      "help",     "history", "if",      "in",
    "jobs",   "kill",     "let",     "local",     "logout",   "mapfile", "popd",    "printf",
    "pushd",  "pwd",      "read",    "readarray", "readonly", "return",  "select",  "set",
    "shift",  "shopt",    "source",  "suspend",   "test",     "then",    "time",    "times",
    "trap",   "true",     "type",    "typeset",   "ulimit",   "umask",   "unalias", "unset",
    "until",  "wait",     "while",
});

bool is_shell_word(std::string_view word) {
  return std::find(kShellWords.begin(), kShellWords.end(), word) != kShellWords.end();
}

}  // namespace

std::vector<std::string> plain_command_words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : command + ' ') {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else if (is_plain_character(c)) {
      word += c;
    } else {
      return {};
    }
  }
  if (words.empty()) return {};
  const std::string& program = words.front();
  // An assignment, a job of the shell, or the shell's own command.
  if (program.find('=') != std::string::npos || program.front() == '%' || is_shell_word(program))
    return {};
  return words;
}

}  // namespace kalvorin
