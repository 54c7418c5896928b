#pragma once
// HeadlessProgress: a one-line progress display of a long headless run on stderr
// (simulated time, levels won, speed), rewritten in place about twice a second once the
// run has taken a couple of wall seconds. Shown only when stderr is a terminal, so logs,
// pipes and tests see nothing. Wall time is read for the display only.
#include <chrono>
#include <cstdio>

class HeadlessProgress {
public:
    explicit HeadlessProgress(std::FILE* out = stderr);
    ~HeadlessProgress();  // ends the line if one was shown
    HeadlessProgress(const HeadlessProgress&) = delete;
    HeadlessProgress& operator=(const HeadlessProgress&) = delete;

    // Called once per frame: true when the line should be rewritten now (cheap otherwise),
    // so the caller gathers the figures only then.
    bool Due();
    void Show(double simSeconds, int levelsWon);

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    bool enabled_;
    bool shown_ = false;
    unsigned frames_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point next_ = start_ + std::chrono::seconds(2);
};
