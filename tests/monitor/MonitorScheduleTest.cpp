// The monitor loop's timing: the period's poll, a notified handshake as
// soon as the least gap after the last one allows, and the poll first when
// both are due.
#include "monitor/MonitorSchedule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr uint32_t kPeriod = 400;
constexpr uint32_t kGap = 20;

}  // namespace

TEST(MonitorSchedule, SaysHowLongToWaitAndWhatIsDue) {
    const struct {
        const char* name;
        std::optional<uint64_t> handshakeAt;  // a notified handshake ran then
        std::optional<uint64_t> notifiedAt;   // then the notification came
        uint64_t at;
        bool timedOut;
        uint32_t waitMs;  // from `at`
        bool poll;
        bool handshake;
    } cases[] = {
        {"nothing due yet", {}, {}, 100, false, 300, false, false},
        {"the period ends", {}, {}, 400, true, 0, true, true},
        {"a late wake past the period polls", {}, {}, 900, false, 0, true, true},
        {"a notification before any handshake runs at once", {}, 100, 100, false, 0, false, true},
        {"a notification inside the gap waits for it", 100, 105, 105, false, 15, false, false},
        {"and runs when the gap is over", 100, 105, 120, true, 0, false, true},
        {"a notification after the gap runs at once", 100, 150, 150, false, 0, false, true},
        {"the poll goes first when it is due first", 390, 395, 400, true, 0, true, true},
        {"the period's end stays after a notified handshake",
         100,
         {},
         100,
         false,
         300,
         false,
         false},
    };
    for (const auto& c : cases) {
        MonitorSchedule schedule(0, kPeriod, kGap);
        if (c.handshakeAt) {
            schedule.HandshakeRan(*c.handshakeAt, false);
        }
        if (c.notifiedAt) {
            schedule.Notified(*c.notifiedAt);
        }
        EXPECT_EQ(schedule.WaitMs(c.at), c.waitMs) << c.name;
        const MonitorSchedule::Due due = schedule.DueAt(c.at, c.timedOut);
        EXPECT_EQ(due.poll, c.poll) << c.name;
        EXPECT_EQ(due.handshake, c.handshake) << c.name;
    }
}

// A handshake clears the notification; the period's starts the next period
// from its end.
TEST(MonitorSchedule, AHandshakeStartsWhatComesNext) {
    MonitorSchedule schedule(0, kPeriod, kGap);
    schedule.Notified(50);
    schedule.HandshakeRan(53, false);
    EXPECT_EQ(schedule.WaitMs(53), 347u) << "the notification is answered";
    const MonitorSchedule::Due due = schedule.DueAt(400, true);
    ASSERT_TRUE(due.poll);
    schedule.HandshakeRan(403, true);
    EXPECT_EQ(schedule.WaitMs(403), kPeriod);
    EXPECT_FALSE(schedule.DueAt(500, false).handshake);
}
