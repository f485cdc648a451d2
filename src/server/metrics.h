// The server's counters, shown at /metrics in Prometheus's text format.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class Metrics {
public:
    void count_submission() { ++submissions_; }
    void count_verification(double seconds);
    void count_acceptance() { ++acceptances_; }
    void count_rejection(const std::string& kind);
    std::string text(int64_t queue_length);

private:
    std::atomic<int64_t> submissions_{0};
    std::atomic<int64_t> acceptances_{0};
    std::mutex mutex_;
    int64_t verifications_ = 0;
    double verification_seconds_ = 0;
    std::map<std::string, int64_t> rejections_;   // by kind of reason
};
