#include "tools/kelvaro-grant/GrantStep.h"

#include <gtest/gtest.h>

#include "tools/kelvaro-grant/AccessList.h"

namespace {

using Kind = GrantStep::Kind;

struct RoundTrip {
    GrantStep step;
    const char* line;
};

const RoundTrip kSteps[] = {
    {{Kind::kTransaction, "{6D0C1E9B-4F43} 1/4/2027 15:58:20"},
     "transaction {6D0C1E9B-4F43} 1/4/2027 15:58:20"},
    {{Kind::kTransaction, ""}, "transaction "},
    {{Kind::kRecordNone}, "record none"},
    {{Kind::kRecordGranted, "SOFTWARE\\Quelbrin\\ORBEX\\VXRA862", 0x1},
     "record granted 0x00000001 SOFTWARE\\Quelbrin\\ORBEX\\VXRA862"},
    {{Kind::kRecordCreated, "SOFTWARE\\Quelbrin"}, "record created SOFTWARE\\Quelbrin"},
    {{Kind::kRecordGuarded, "SOFTWARE\\Quelbrin"}, "record guarded SOFTWARE\\Quelbrin"},
    {{Kind::kMaking, "SOFTWARE\\Quelbrin\\ORBEX"}, "making SOFTWARE\\Quelbrin\\ORBEX"},
    {{Kind::kGranting, "SOFTWARE\\Quelbrin", 0x0, 0x4},
     "granting 0x00000000 0x00000004 SOFTWARE\\Quelbrin"},
    {{Kind::kGranting, "SOFTWARE\\A key with spaces\\Камера", 0xdeadbeef, 0xffffffff},
     "granting 0xdeadbeef 0xffffffff SOFTWARE\\A key with spaces\\Камера"},
    {{Kind::kGuarding, "SOFTWARE\\Quelbrin"}, "guarding SOFTWARE\\Quelbrin"},
};

TEST(GrantStep, EachKindIsWrittenAndReadBackAsItWas) {
    for (const RoundTrip& trip : kSteps) {
        EXPECT_EQ(FormatStep(trip.step), trip.line);
        const std::optional<GrantStep> read = ParseStep(trip.line);
        ASSERT_TRUE(read.has_value()) << trip.line;
        EXPECT_EQ(*read, trip.step) << trip.line;
    }
}

TEST(GrantStep, ALineThatIsNoStepIsRefused) {
    for (const char* line : {
             "",
             "run",
             "record",
             "record none extra",
             "making",
             "making ",
             "granted 0x000f003f SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
             "granting 0x0 0x4 SOFTWARE\\Quelbrin",
             "granting 0x00000000 SOFTWARE\\Quelbrin",
             "granting 0x00000000 0x0000000G SOFTWARE\\Quelbrin",
             "granting 0x00000000 0x00000004",
             "granting 0x00000000 0x00000004 ",
             "guarding SOFTWARE\\Quelbrin\nmaking SOFTWARE\\Victim",
             "Making SOFTWARE\\Quelbrin",
         }) {
        EXPECT_FALSE(ParseStep(line).has_value()) << line;
    }
}

TEST(GrantStep, RightsAreTenCharactersOfLowerCaseHex) {
    EXPECT_EQ(acl::MaskText(0x2001f), "0x0002001f");
    EXPECT_EQ(acl::ParseMask("0x0002001f"), 0x2001fu);
    EXPECT_FALSE(acl::ParseMask("0x2001f").has_value());
    EXPECT_FALSE(acl::ParseMask("0X0002001F").has_value());
}

}  // namespace
