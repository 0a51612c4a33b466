// A file operation tried again while another process holds the file: the
// caller's causes of "held", its budget on its clock, and the last
// exception when it gives up.
#include "base/HeldFileRetry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passed to RetryFileOperationWhileHeld as the test of what counts as held; an exception with
// another cause ends the retry at once.
bool SharingViolation(const CFileException& e) {
    return e.GetCause() == CFileException::sharingViolation;
}

}  // namespace

TEST(HeldFileRetry, AnOperationIsTriedAgainOnlyWhileHeldAndWithinItsBudget) {
    using Cause = CFileException::Cause;
    // A pause falls between two tries, so elapsedMs is (tries - 1) * 50 in each row: 3 tries give
    // 100, and 21 tries give 1000. The last row lists 100 failures, more than the budget allows
    // tries, so it can't end in success.
    const struct {
        const char* name;
        std::vector<Cause> failures;  // thrown by the tries before success
        bool throws;
        Cause thrown;
        int tries;
        uint64_t elapsedMs;
    } cases[] = {
        {"done at once", {}, false, Cause::none, 1, 0},
        {"released after two pauses",
         {Cause::sharingViolation, Cause::sharingViolation},
         false,
         Cause::none,
         3,
         100},
        {"another cause is not held", {Cause::accessDenied}, true, Cause::accessDenied, 1, 0},
        {"held, then not found",
         {Cause::sharingViolation, Cause::fileNotFound},
         true,
         Cause::fileNotFound,
         2,
         50},
        {"held past the budget", std::vector<Cause>(100, Cause::sharingViolation), true,
         Cause::sharingViolation, 21, 1000},
    };
    for (const auto& c : cases) {
        // The clock moves only when pause adds to it, so the test takes no real time and elapsed
        // time is exact. It starts at zero for each case.
        uint64_t now = 0;
        HeldFileRetry retry;
        retry.nowMs = [&now] { return now; };
        retry.pause = [&now](uint32_t ms) {
            EXPECT_EQ(ms, 50u);
            now += ms;
            return true;
        };
        int tries = 0;
        const auto operation = [&] {
            // The index is the number of earlier tries. With two failures listed, tries 0 and 1
            // throw and the third returns 862.
            const size_t at = static_cast<size_t>(tries++);
            if (at < c.failures.size()) {
                throw CFileException(c.failures[at], 0, "C:\\VXRA862.RAW");
            }
            return 862;
        };
        try {
            EXPECT_EQ(RetryFileOperationWhileHeld(retry, &SharingViolation, operation), 862)
                << c.name;
            // Reached only when the call returned, so a case that should throw fails here; the
            // handler below makes the opposite check.
            EXPECT_FALSE(c.throws) << c.name;
        } catch (const CFileException& e) {
            EXPECT_TRUE(c.throws) << c.name;
            EXPECT_EQ(e.GetCause(), c.thrown) << c.name;
        }
        EXPECT_EQ(tries, c.tries) << c.name;
        EXPECT_EQ(now, c.elapsedMs) << c.name;
    }
}

TEST(HeldFileRetry, APauseThatSaysStopEndsTheRetryAsHeld) {
    HeldFileRetry retry;
    uint64_t now = 0;
    retry.nowMs = [&now] { return now; };
    int pauses = 0;
    retry.pause = [&](uint32_t ms) {
        now += ms;
        // The first two pauses return true and the third returns false, so no fourth try follows.
        // Three tries are far below the 21 that the default budget allows above, so the stop ends
        // the retry, not the clock.
        return ++pauses < 3;
    };
    int tries = 0;
    EXPECT_EQ(RetryWhileHeld(retry,
                             [&] {
                                 ++tries;
                                 return HeldFileAttempt::held;
                             }),
              HeldFileAttempt::held);
    EXPECT_EQ(tries, 3);
}
