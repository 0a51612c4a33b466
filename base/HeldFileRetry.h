#pragma once

// A file that another process holds for a moment (the driver still closing
// it, antivirus, the search indexer, a sync client) is tried again. One loop
// for every caller; each brings its own clock, pause, budget and idea of
// what "held" is.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "FileException.h"

enum class HeldFileAttempt {
    done,
    held,  // another process holds the file: tried again
    failed,
    opened = done,  // an open that is done
};

struct HeldFileRetry {
    uint32_t pauseMs = 50;
    uint32_t budgetMs = 1000;  // from the first try to the last
    std::function<uint64_t()> nowMs;
    // Waits between tries; false ends the retry at once, as held.
    std::function<bool(uint32_t pauseMs)> pause;
};

// The steady clock and a sleep, for callers without a clock of their own.
HeldFileRetry SleepingRetry(uint32_t pauseMs, uint32_t budgetMs);

// Runs `attempt` until it is done or fails for good, or the file is still
// held when the budget is spent.
HeldFileAttempt RetryWhileHeld(const HeldFileRetry& retry,
                               const std::function<HeldFileAttempt()>& attempt);

// Runs a file operation that throws CFileException again while `held` says
// the exception means another process holds the file; returns what it
// returns, or throws the last exception.
template <class Operation>
auto RetryFileOperationWhileHeld(const HeldFileRetry& retry, bool (*held)(const CFileException& e),
                                 Operation operation) {
    std::optional<decltype(operation())> result;
    std::exception_ptr failure;
    RetryWhileHeld(retry, [&] {
        try {
            result.emplace(operation());
            return HeldFileAttempt::done;
        } catch (const CFileException& e) {
            failure = std::current_exception();
            return held(e) ? HeldFileAttempt::held : HeldFileAttempt::failed;
        }
    });
    if (!result) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}
