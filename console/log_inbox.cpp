/*
 * Carries log lines from the thread that logged them over to the main thread. The listener drops
 * debug lines, turns the level into a console type and posts into the shared queue; DrainInto
 * later empties that queue into the scroll-back. Posting, resizing, draining and reading the drop
 * count all take the queue's one mutex.
 */
#include "console/log_inbox.h"

#include <string>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

LogType LogInbox::TypeOf(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Error: return LogType::Error;
    case engine::LogLevel::Warning: return LogType::Warning;
    case engine::LogLevel::Debug:
    case engine::LogLevel::Info: return LogType::Message;
  }
  return LogType::Message;
}

void LogInbox::Subscribe() {
  if (token_) return;
  token_ = engine::log::AddListener([queue = queue_](engine::LogLevel level, std::string_view message) {
    // Debug lines are chatter that would push the lines worth reading out of the
    // scroll-back.
    if (level == engine::LogLevel::Debug) return;
    queue->Post(TypeOf(level), message);
  });
}

void LogInbox::Unsubscribe() {
  if (!token_) return;
  engine::log::RemoveListener(token_);
  token_ = 0;
}

void LogInbox::Queue::Post(LogType type, std::string_view message) {
  std::lock_guard lock(mutex);
  // With a capacity of 0 the full-queue branch below would erase from an empty deque, which is
  // undefined.
  if (capacity == 0) {
    ++dropped;
    return;
  }
  if (pending.size() >= capacity) {
    pending.erase(pending.begin());
    ++dropped;
  }
  pending.push_back({type, std::string(message), {}});
}

void LogInbox::Post(LogType type, std::string_view message) { queue_->Post(type, message); }

void LogInbox::SetCapacity(size_t capacity) {
  std::lock_guard lock(queue_->mutex);
  auto& q = *queue_;
  q.capacity = capacity;
  if (q.pending.size() > capacity) {
    // With 10 lines waiting and a new capacity of 4, the 6 oldest go and are added to the drop
    // count.
    const size_t extra = q.pending.size() - capacity;
    q.pending.erase(q.pending.begin(), q.pending.begin() + static_cast<std::ptrdiff_t>(extra));
    q.dropped += extra;
  }
}

size_t LogInbox::DrainInto(ConsoleLog& log) {
  std::deque<LogItem> taken;
  {
    std::lock_guard lock(queue_->mutex);
    // Swapping empties the queue in constant time, so logging threads are not held up by the loop
    // below.
    taken.swap(queue_->pending);
  }
  // Outside the lock: what the scroll-back does with a line may log again.
  for (auto& item : taken) log.Log(item.type, std::move(item.message), std::move(item.stackTrace));
  // The strings were moved out but the items are still there, so the size is the number handed
  // over.
  return taken.size();
}

uint64_t LogInbox::dropped() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->dropped;
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
