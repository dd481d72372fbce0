#pragma once
// Word completion for the prompt. Only the last word of the line is completed; words
// match their start without regard to case. One candidate completes the word (and
// adds a blank); several complete it as far as they agree.
#include <set>
#include <string>
#include <vector>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class CommandAutoComplete {
 public:
  void Register(const std::string& word);
  void Clear() { knownWords.clear(); }
  const std::set<std::string>& KnownWords() const { return knownWords; }

  // The candidates for the last word of `text`, sorted. When there is at least one,
  // `text` is completed; `formatWidth` becomes the longest candidate's length.
  std::vector<std::string> Complete(std::string& text, int& formatWidth) const;

 private:
  std::set<std::string> knownWords;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
