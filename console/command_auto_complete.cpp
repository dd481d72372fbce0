/*
 * Completes the last word of a prompt line from a sorted set of known words. Register fills the
 * set; Complete gathers the matches and writes back either the single match or the letters all
 * matches share.
 */
#include "console/command_auto_complete.h"

#include <algorithm>
#include <cctype>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace {
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}
// The size is tested first, because std::equal reads prefix.size() letters from word.
bool StartsWith(const std::string& word, const std::string& prefix) {
  return word.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), word.begin(), SameLetter);
}
}  // namespace

void CommandAutoComplete::Register(const std::string& word) {
  if (!word.empty() && word.find(' ') == std::string::npos) knownWords.insert(word);
}

std::vector<std::string> CommandAutoComplete::Complete(std::string& text, int& formatWidth) const {
  const size_t wordStart = text.find_last_of(" \t") == std::string::npos ? 0 : text.find_last_of(" \t") + 1;
  const std::string prefix = text.substr(wordStart);
  std::vector<std::string> found;
  // A blank last word offers nothing: a tab on an empty prompt should not dump the table.
  if (prefix.empty()) return found;
  for (const std::string& w : knownWords)
    if (StartsWith(w, prefix)) found.push_back(w);
  if (found.empty()) return found;

  // Starts at the full length of the first match and shrinks to what the others share. With TIME
  // and TIMESCALE found for "ti", common ends at 4 and widest at 9, so the prompt becomes TIME.
  size_t common = found.front().size();
  int widest = 0;
  for (const std::string& w : found) {
    size_t i = 0;
    while (i < common && i < w.size() && SameLetter(w[i], found.front()[i])) ++i;
    common = i;
    widest = std::max(widest, static_cast<int>(w.size()));
  }
  formatWidth = widest;
  std::string completed = found.size() == 1 ? found.front() + " " : found.front().substr(0, common);
  // Never shorten what was typed (a candidate may differ only in case).
  if (completed.size() >= prefix.size()) text = text.substr(0, wordStart) + completed;
  return found;
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
