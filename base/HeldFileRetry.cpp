/*
 * Repeats an attempt while it reports held, with the clock and the pause supplied by the caller or
 * by SleepingRetry.
 */
#include "HeldFileRetry.h"

#include <chrono>
#include <thread>

HeldFileRetry SleepingRetry(uint32_t pauseMs, uint32_t budgetMs) {
    HeldFileRetry retry;
    retry.pauseMs = pauseMs;
    retry.budgetMs = budgetMs;
    retry.nowMs = [] {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    retry.pause = [](uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    };
    return retry;
}

HeldFileAttempt RetryWhileHeld(const HeldFileRetry& retry,
                               const std::function<HeldFileAttempt()>& attempt) {
    const uint64_t giveUpAt = retry.nowMs() + retry.budgetMs;
    for (;;) {
        const HeldFileAttempt outcome = attempt();
        // The clock is read after the attempt, so even a budget of 0 gives one try. With instant
        // attempts, a budget of 100 and pauses of exactly 50, tries fall at 0, 50 and 100.
        if (outcome != HeldFileAttempt::held || retry.nowMs() >= giveUpAt) {
            return outcome;
        }
        if (!retry.pause(retry.pauseMs)) {
            return HeldFileAttempt::held;
        }
    }
}
