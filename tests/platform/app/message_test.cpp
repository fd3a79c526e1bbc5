// BMessage's named values: arrays in the order added, one type per name, and copies that carry
// them.
#include "platform/app/message.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageValues, NamesHoldArraysOfOneTypeThatCopiesCarry) {
    BMessage m(7);
    for (double p : {0.0, 0.25, 1.0}) EXPECT_TRUE(m.AddDouble("position", p));
    EXPECT_TRUE(m.AddColor("colour", {1, 2, 3, 255}));
    EXPECT_TRUE(m.AddBool("final", false));
    EXPECT_TRUE(m.AddInt32("selected", -1));
    // A name keeps its first type: a value of another is refused and the array stays.
    EXPECT_FALSE(m.AddInt32("position", 3));
    EXPECT_FALSE(m.AddDouble("colour", 0.5));

    const BMessage copy(m);
    EXPECT_EQ(copy.CountValues("position"), 3);
    EXPECT_EQ(copy.FindDouble("position", 1), 0.25);
    EXPECT_EQ(copy.FindDouble("position", 2), 1.0);
    EXPECT_EQ(copy.FindColor("colour"), (rgb_color{1, 2, 3, 255}));
    EXPECT_EQ(copy.FindBool("final"), false);
    EXPECT_EQ(copy.FindInt32("selected"), -1);
    // Past either end, under another type or another name: nothing.
    EXPECT_FALSE(copy.FindDouble("position", 3).has_value());
    EXPECT_FALSE(copy.FindDouble("position", -1).has_value());
    EXPECT_FALSE(copy.FindInt32("position").has_value());
    EXPECT_FALSE(copy.FindBool("selected").has_value());
    EXPECT_FALSE(copy.FindColor("color").has_value());
    EXPECT_EQ(copy.CountValues("color"), 0);
}

}  // namespace
