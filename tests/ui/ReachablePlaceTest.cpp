// The viewer's place when it is shown: kept while half of it is on the
// screens, moved onto the nearest work area when it isn't.
#include "ui/ReachablePlace.h"

#include <gtest/gtest.h>

TEST(ReachablePlace, KeptWhileHalfIsOnAScreenMovedOntoTheNearestOtherwise) {
    const ScreenRect small = {0, 0, 640, 480};
    const ScreenRect left = {-1280, 0, 0, 1024};
    const ScreenRect right = {0, 0, 1920, 1040};  // a taskbar below
    const struct {
        const char* what;
        ScreenRect window;
        std::vector<ScreenRect> areas;
        ScreenRect nearest;
        ScreenRect placed;
    } cases[] = {
        {"whole on the screen", {100, 50, 746, 580}, {right}, right, {100, 50, 746, 580}},
        {"half off its right edge", {1597, 10, 2243, 540}, {right}, right, {1597, 10, 2243, 540}},
        {"across two monitors", {-300, 100, 346, 630}, {left, right}, right, {-300, 100, 346, 630}},
        {"left at (500, 400) on a screen shrunk to 640 x 480",
         {500, 400, 1146, 930},
         {small},
         small,
         {0, 0, 646, 530}},
        {"small enough to fit: moved in as far as needed",
         {500, 400, 820, 640},
         {small},
         small,
         {320, 240, 640, 480}},
        {"on a monitor unplugged", {-1000, 200, -354, 730}, {right}, right, {0, 200, 646, 730}},
        {"below the taskbar", {300, 900, 946, 1430}, {right}, right, {300, 510, 946, 1040}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReachablePlace(c.window, c.areas, c.nearest), c.placed) << c.what;
    }
}
