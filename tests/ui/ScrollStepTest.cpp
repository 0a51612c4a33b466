/*
 * Feeds scroll bar codes and positions to ScrolledPosition over the range 0 to 160 and checks
 * where each one ends up.
 */
#include "ui/ScrollStep.h"

#include <gtest/gtest.h>

TEST(ScrollStep, MovesByLinePageAndThumbAndClamps) {
    // The order matters: the values run from 0 to 8 as the Win32 SB_ codes do, and are passed on
    // as plain ints.
    enum { LineBack, LineOn, PageBack, PageOn, ThumbPosition, ThumbTrack, Start, End, EndScroll };
    // A line moves by 1 and a page by 10, so a page on from 155 would give 165 and stops at 160.
    const struct {
        const char* name;
        int code, current, track;
        int expected;
    } cases[] = {
        {"line back", LineBack, 50, 0, 49},
        {"line on", LineOn, 50, 0, 51},
        {"page back", PageBack, 50, 0, 40},
        {"page on", PageOn, 50, 0, 60},
        {"page on near the end", PageOn, 155, 0, 160},
        {"page back near the start", PageBack, 3, 0, 0},
        {"line back at the start", LineBack, 0, 0, 0},
        {"thumb position keeps", ThumbPosition, 77, 5, 77},
        {"thumb track", ThumbTrack, 0, 120, 120},
        {"thumb track past the end", ThumbTrack, 0, 999, 160},
        {"no jump to the start", Start, 50, 0, 50},
        {"no jump to the end", End, 50, 0, 50},
        {"end of scrolling", EndScroll, 50, 0, 50},
        {"unknown code", 42, 50, 0, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrolledPosition(c.code, c.current, c.track, 0, 160), c.expected) << c.name;
    }
}
