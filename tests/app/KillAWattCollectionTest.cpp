/*
 * Checks the meter collection's keys, one-based positions and refusal of duplicates on two meters,
 * whose state carries on from step to step.
 */
#include "app/KillAWattCollection.h"
#include "platform/ProgramError.h"

#include <gtest/gtest.h>

namespace {
std::shared_ptr<clsKillAWatt> Meter(int16_t address) {
    auto m = std::make_shared<clsKillAWatt>();
    m->SetXBeeAddress(address);
    return m;
}
}  // namespace

TEST(KillAWattCollection, KeysPositionsAndDuplicates) {
    EXPECT_EQ(KillAWattKey(*Meter(5)), "XBEE5");
    EXPECT_EQ(KillAWattKey(*Meter(-2)), "XBEE-2");

    KillAWattCollection c;
    const auto a = Meter(1), b = Meter(2);
    c.Add(a, KillAWattKey(*a));
    c.Add(b, KillAWattKey(*b));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(2), b);
    try {
        c.Add(Meter(1), "XBEE1");
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), 457);
    }
    // The refused Add must leave the collection as it was.
    EXPECT_EQ(c.Count(), 2);
    EXPECT_THROW(c.ReKey(2, "XBEE1"), ProgramError);
    c.ReKey(2, "XBEE7");
    EXPECT_TRUE(c.Contains("XBEE7"));
    EXPECT_FALSE(c.Contains("XBEE2"));
    c.ReKey(2, "XBEE7");  // its own key again is no clash

    const auto held = c.Items();  // a loop's copy keeps the meters alive
    c.Remove(1);
    EXPECT_EQ(c.Item(1), b);
    EXPECT_EQ(held[0], a);
    // Removing position 1 moved the second meter down to it, so position 2 is now past the end; 0
    // is before the first.
    EXPECT_THROW(c.Item(2), ProgramError);
    EXPECT_THROW(c.Remove(0), ProgramError);
}
