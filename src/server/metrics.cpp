// The counters in Prometheus's text format.
#include "server/metrics.h"

#include <cstdio>

// Adds up what the server has done and writes it out as one text on request. The submission and
// acceptance counts are atomics, raised without a lock; verifications, their seconds and the
// rejections share mutex_, which text holds throughout, so the sum and the count it shows belong
// together.
void Metrics::count_verification(double seconds) {
    std::lock_guard lock(mutex_);
    ++verifications_;
    verification_seconds_ += seconds;
}

// A kind seen for the first time starts at 0 and becomes 1; before that it has no line in the
// text.
void Metrics::count_rejection(const std::string& kind) {
    std::lock_guard lock(mutex_);
    ++rejections_[kind];
}

std::string Metrics::text(int64_t queue_length) {
    std::lock_guard lock(mutex_);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", verification_seconds_);
    std::string text =
        "# HELP zelmaro_submissions_total Games sent to the world table.\n"
        "# TYPE zelmaro_submissions_total counter\n"
        "zelmaro_submissions_total " + std::to_string(submissions_) + "\n"
        "# HELP zelmaro_accepted_total Games verified and entered.\n"
        "# TYPE zelmaro_accepted_total counter\n"
        "zelmaro_accepted_total " + std::to_string(acceptances_) + "\n"
        "# HELP zelmaro_rejections_total Games rejected, by the kind of reason.\n"
        "# TYPE zelmaro_rejections_total counter\n";
    // The map is ordered, so the kinds come out in alphabetical order at every read.
    for (const auto& [kind, count] : rejections_)
        text += "zelmaro_rejections_total{reason=\"" + kind + "\"} " + std::to_string(count) + "\n";
    text += "# HELP zelmaro_verification_seconds Time spent in verifying processes.\n"
            "# TYPE zelmaro_verification_seconds summary\n"
            "zelmaro_verification_seconds_sum " + std::string(seconds) + "\n"
            "zelmaro_verification_seconds_count " + std::to_string(verifications_) + "\n"
            "# HELP zelmaro_queue_length Games waiting to be verified.\n"
            "# TYPE zelmaro_queue_length gauge\n"
            "zelmaro_queue_length " + std::to_string(queue_length) + "\n";
    return text;
}
