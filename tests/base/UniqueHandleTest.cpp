/*
 * Checks which handles get closed, and how often, as ownership passes between UniqueHandle
 * objects. Nothing real is opened: one traits type counts closes in globals, the other appends to
 * a list reached through a pointer it carries. Handles live in inner blocks, so their destructors
 * have run before the final checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/UniqueHandle.h"

namespace {

int g_closed = 0;
int g_lastClosed = 0;

struct FakeHandleTraits {
    using type = int;
    static type Invalid() noexcept { return 0; }
    static void Close(type h) noexcept {
        ++g_closed;
        g_lastClosed = h;
    }
};
using FakeHandle = UniqueHandle<FakeHandleTraits>;

// Traits that close through the API object that opened the handle.
struct ClosingApi {
    std::vector<int> closed;
};
struct ApiHandleTraits {
    using type = int;
    ClosingApi* api = nullptr;
    static type Invalid() noexcept { return 0; }
    void Close(type h) const noexcept { api->closed.push_back(h); }
};
using ApiHandle = UniqueHandle<ApiHandleTraits>;

}  // namespace

TEST(UniqueHandle, TraitsStateMovesWithTheHandle) {
    ClosingApi first;
    ClosingApi second;
    {
        ApiHandle a(3, ApiHandleTraits{&first});
        ApiHandle b(4, ApiHandleTraits{&second});
        b = std::move(a);  // 4 closes through its own API, 3 moves over with its
        ApiHandle c(std::move(b));
        c.Put() = 5;  // 3 closes; 5 is now owned
    }
    // The 5 lands in the first list because c took over that API pointer along with handle 3.
    EXPECT_EQ(first.closed, (std::vector<int>{3, 5}));
    EXPECT_EQ(second.closed, (std::vector<int>{4}));
}

TEST(UniqueHandle, ClosesEachHandleExactlyOnce) {
    // The counter is global and outlives a test, so it is cleared first.
    g_closed = 0;
    {
        FakeHandle a(7);
        FakeHandle b(std::move(a));
        EXPECT_FALSE(a.IsValid());
        EXPECT_EQ(b.Get(), 7);
        FakeHandle c;
        c = std::move(b);
        EXPECT_EQ(g_closed, 0);
        c.Reset(9);
        EXPECT_EQ(g_closed, 1);
        EXPECT_EQ(g_lastClosed, 7);
        FakeHandle released(11);
        EXPECT_EQ(released.Release(), 11);
    }
    // The two closes are 7, by Reset, and 9, by the destructor. The moved-from handles close
    // nothing, and neither does the released 11.
    EXPECT_EQ(g_closed, 2);
    EXPECT_EQ(g_lastClosed, 9);
}
