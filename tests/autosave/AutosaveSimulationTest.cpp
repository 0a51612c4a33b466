// The auto-saver's promises, held against every fault a desktop brings: on
// a simulated desktop (SimulatedDesktop.h), each seam call of its portable
// core fails, answers oddly or holds, one call at a time and then several
// from fixed seeds, and the session ends while snapshots are saved. After
// each case, every snapshot pressed is in exactly one file, shown by the
// viewer, or named in the log with its reason, and every hand-over was
// answered within one of the viewer's polls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "SimulatedDesktop.h"

namespace {

using sim::Fault;
using sim::Point;
using sim::Scenario;
using Kind = Fault::Kind;

std::string Directory(const std::string& name) {
    const char* temp = std::getenv("TEST_TMPDIR");
    std::string base = temp != nullptr ? temp : "";
    if (base.empty()) {
#if defined(_WIN32)
        const char* windows = std::getenv("TEMP");
        base = windows != nullptr ? windows : ".";
#else
        base = "/tmp";
#endif
    }
    // Each test its own: ctest runs them side by side.
    return base + "/kelvaro-simulation-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
}

std::string Described(const Scenario& scenario) {
    std::string text = scenario.description;
    for (const auto& [where, fault] : scenario.faults) {
        text += "; call " + std::to_string(where.second) + " of " + sim::NameOf(where.first) + " " +
                sim::NameOf(fault.kind) +
                (fault.holdMs != 0 ? " " + std::to_string(fault.holdMs) + " ms" : "");
    }
    return text;
}

// Runs the case and says what broke; counts the cases run.
void ExpectPromisesKept(const Scenario& scenario, int& cases) {
    ++cases;
    const sim::Verdict verdict = sim::RunCase(Directory("case"), scenario);
    std::string broken;
    for (const std::string& line : verdict.broken) {
        broken += "\n  " + line;
    }
    EXPECT_TRUE(verdict.broken.empty()) << Described(scenario) << broken;
}

// The faults each point can take: failing, answering oddly, holding for as
// long as the design allows on the thread it runs on. A registry call or a
// read of the raw file holds the answer to the driver: at most a tenth of a
// second for a registry, and the 300 ms the raw file is tried for. A save
// or a copy runs on a thread of its own and may hold for long.
std::vector<Fault> FaultsOf(Point point) {
    switch (point) {
        case Point::kRegistryRead:
        case Point::kRegistryWrite:
        case Point::kRegistryOpen:
            return {{Kind::kFail}, {Kind::kOdd}, {Kind::kHold, 100}};
        case Point::kTake:
            return {{Kind::kFail}, {Kind::kOdd}, {Kind::kHold, 300}};
        case Point::kSave:
            return {{Kind::kFail}, {Kind::kOdd}, {Kind::kHold, 3000}};
        case Point::kClipboard:
            return {{Kind::kFail, 1000}, {Kind::kHold, 5000}};
        case Point::kClock:
            return {{Kind::kFail}, {Kind::kOdd}};
        case Point::kViewer:
            return {{Kind::kFail}};
        case Point::kCount:
            break;
    }
    return {};
}

Scenario ThreePresses(const std::string& what) {
    Scenario scenario;
    scenario.description = what;
    scenario.runsUntil = 4500;
    return scenario;
}

}  // namespace

TEST(Simulation, AFaultFreeDesktopKeepsEverySnapshotAndAnswersAtOnce) {
    const sim::Verdict verdict = sim::RunCase(Directory("fault-free"), ThreePresses("no fault"));
    EXPECT_EQ(verdict.broken, std::vector<std::string>{});
    EXPECT_EQ(verdict.calls.at(Point::kTake), 3);
    EXPECT_EQ(verdict.calls.at(Point::kSave), 3);
    EXPECT_EQ(verdict.calls.at(Point::kClipboard), 3);
}

// Each call of each seam, struck in turn by each fault it can take: the
// calls of the fault-free case, counted, are the fault points.
TEST(Simulation, EveryFaultAtEveryCallKeepsThePromises) {
    const std::map<Point, int> calls =
        sim::RunCase(Directory("count"), ThreePresses("counting")).calls;
    int cases = 0;
    int points = 0;
    for (const auto& [point, count] : calls) {
        for (int call = 1; call <= count; ++call) {
            ++points;
            for (const Fault& fault : FaultsOf(point)) {
                Scenario scenario = ThreePresses("one fault");
                scenario.faults[{point, call}] = fault;
                ExpectPromisesKept(scenario, cases);
            }
        }
    }
    std::printf("simulation: %d fault points, %d cases\n", points, cases);
}

// A clipboard owner that doesn't answer: each copy costs a second on the
// copy's own thread and one line, never a snapshot or a late answer.
TEST(Simulation, AClipboardOwnerThatDoesntAnswerCostsOneLineACopy) {
    Scenario scenario = ThreePresses("three presses a second apart, the clipboard's owner hung");
    for (int call = 1; call <= 3; ++call) {
        scenario.faults[{Point::kClipboard, call}] = {Kind::kFail, 1000};
    }
    int cases = 0;
    ExpectPromisesKept(scenario, cases);
}

// Windows ends the session while snapshots are saved, and the process once
// the time it allows has passed: what was in hand is saved at the next
// start, under the name it would have had, and nothing is saved twice.
TEST(Simulation, TheSessionEndingDuringSavesKeepsEverySnapshot) {
    int cases = 0;
    for (const int64_t saveMs : {20, 3000, 9000}) {
        for (const int64_t endsAt : {50, 150, 1150, 2150, 2400}) {
            for (const bool copy : {true, false}) {
                Scenario scenario = ThreePresses("the session ends at " + std::to_string(endsAt) +
                                                 " ms, each save taking " + std::to_string(saveMs) +
                                                 " ms" + (copy ? ", copied" : ""));
                scenario.saveMs = saveMs;
                scenario.sessionEndsAt = endsAt;
                scenario.copyToClipboard = copy;
                ExpectPromisesKept(scenario, cases);
            }
        }
    }
}

// Several faults at once, from fixed seeds: the same cases on every run.
TEST(Simulation, FaultsTogetherFromFixedSeedsKeepThePromises) {
    const std::map<Point, int> calls =
        sim::RunCase(Directory("count"), ThreePresses("counting")).calls;
    int cases = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        Scenario scenario = ThreePresses("seed " + std::to_string(seed));
        scenario.alsoShow = random() % 4 == 0;
        if (random() % 3 == 0) {
            scenario.sessionEndsAt = 100 + static_cast<int64_t>(random() % 2500);
            scenario.saveMs = 20 + static_cast<int64_t>(random() % 6000);
        }
        for (int faults = 0; faults < 3; ++faults) {
            const Point point = static_cast<Point>(random() % static_cast<uint32_t>(Point::kCount));
            const std::vector<Fault> kinds = FaultsOf(point);
            const int call =
                1 +
                static_cast<int>(random() % static_cast<uint32_t>(std::max(1, calls.at(point))));
            scenario.faults[{point, call}] = kinds[random() % kinds.size()];
        }
        ExpectPromisesKept(scenario, cases);
    }
}
