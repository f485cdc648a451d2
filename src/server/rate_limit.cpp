// The sliding window of each address: the times of its last requests within the minute.
#include "server/rate_limit.h"

#include <mutex>

constexpr int64_t WINDOW_MS = 60000;
constexpr size_t SWEEP_EVERY = 4096;   // charges between sweeps of the addresses gone quiet

int64_t RateLimit::charge(const std::string& address, int64_t now_ms) {
    std::lock_guard lock(mutex_);
    if (++charges_ % SWEEP_EVERY == 0) {
        for (auto it = recent_.begin(); it != recent_.end();) {
            if (it->second.empty() || it->second.back() <= now_ms - WINDOW_MS) it = recent_.erase(it);
            else ++it;
        }
    }
    std::deque<int64_t>& times = recent_[address];
    while (!times.empty() && times.front() <= now_ms - WINDOW_MS) times.pop_front();
    if (times.size() >= per_minute_) return (times.front() + WINDOW_MS - now_ms + 999) / 1000;
    times.push_back(now_ms);
    return 0;
}
