// Requests a minute per client address, counted in a window that slides.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    explicit RateLimit(size_t per_minute) : per_minute_(per_minute) {}
    // 0 when the address may make one more request now (and counts it); otherwise the whole
    // seconds until it may.
    int64_t charge(const std::string& address, int64_t now_ms);

private:
    size_t per_minute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<int64_t>> recent_;   // the times of each one's last requests
    size_t charges_ = 0;
};
