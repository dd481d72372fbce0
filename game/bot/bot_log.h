#pragma once
// The bot's diary: each choice it makes (a new target, a cover spot, a chase given up)
// with the game time it was made, so a lost or stalled run can be read back afterwards.
#include <deque>
#include <string>

namespace outpost::bot {

class BotLog {
 public:
  // Entries older than this behind the newest are dropped: the last moments tell why a
  // run went wrong, the start of a long mission rarely does.
  static constexpr float kKeep = 30.f;

  void Note(float time, std::string what);
  // The entries of the last `seconds` before `now`, one a line, each led by its time.
  std::string Recent(float now, float seconds) const;
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    float time;
    std::string what;
  };
  std::deque<Entry> entries_;
};

}  // namespace outpost::bot
