/*
 * Appends timed notes to a queue, drops stale ones from the front and prints a recent stretch as
 * text.
 */
#include "game/bot/bot_log.h"

#include <cstdio>

namespace outpost::bot {

void BotLog::Note(float time, std::string what) {
  entries_.push_back({time, std::move(what)});
  while (!entries_.empty() && entries_.front().time < time - kKeep) entries_.pop_front();
}

std::string BotLog::Recent(float now, float seconds) const {
  std::string out;
  char stamp[32];
  for (const Entry& e : entries_) {
    // An entry exactly `seconds` old still gets printed.
    if (e.time < now - seconds) continue;
    std::snprintf(stamp, sizeof stamp, "  %7.2f ", static_cast<double>(e.time));
    out += stamp;
    out += e.what;
    out += '\n';
  }
  return out;
}

}  // namespace outpost::bot
