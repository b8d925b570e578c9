// The keyboard buffer: fifteen keystrokes, extended keys as two bytes.
#include <gtest/gtest.h>

#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

class KeyboardBuffer : public testing::Test {
  protected:
    // The keyboard buffer is shared by the whole process, so it is reset on both sides of a test:
    // no keystroke comes in from an earlier one or stays for the next.
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(KeyboardBuffer, ExtendedKeyReadsAsZeroThenScanCode) {
    ASSERT_TRUE(PushKeystroke({true, 72}));
    ASSERT_TRUE(PushKeystroke({false, 'q'}));
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyByte(), 0);
    EXPECT_TRUE(KeyAvailable());  // the scan code is still waiting
    EXPECT_EQ(ReadKeyByte(), 72);
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyByte(), 'q');
    EXPECT_FALSE(KeyAvailable());
}

TEST_F(KeyboardBuffer, PlainZeroByteIsOneByte) {
    // This pair reads as the same two bytes as F1, 0 and 59, but it is two keystrokes of one byte
    // each. A plain zero must not make the reader expect a scan code of its own.
    ASSERT_TRUE(PushKeystroke({false, 0}));
    ASSERT_TRUE(PushKeystroke({false, 59}));
    EXPECT_EQ(ReadKeyByte(), 0);
    EXPECT_EQ(ReadKeyByte(), 59);
    EXPECT_FALSE(KeyAvailable());
}

class KeyboardCapacity : public KeyboardBuffer, public testing::WithParamInterface<bool> {};

TEST_P(KeyboardCapacity, HoldsFifteenKeystrokesAndDropsTheSixteenth) {
    const bool extended = GetParam();
    // The limit counts keystrokes, not bytes: fifteen extended ones are accepted although they
    // read as thirty bytes.
    for (int i = 0; i < kKeyboardBufferSize; ++i) {
        EXPECT_TRUE(PushKeystroke({extended, static_cast<uint8_t>('a' + i)})) << i;
    }
    EXPECT_FALSE(PushKeystroke({extended, 'z'}));
    // Reading everything back shows that the refused z has overwritten nothing and that the oldest
    // keystroke comes first.
    for (int i = 0; i < kKeyboardBufferSize; ++i) {
        if (extended) {
            EXPECT_EQ(ReadKeyByte(), 0);
        }
        EXPECT_EQ(ReadKeyByte(), 'a' + i);
    }
    EXPECT_FALSE(KeyAvailable());
}

INSTANTIATE_TEST_SUITE_P(PlainAndExtended, KeyboardCapacity, testing::Bool(),
                         [](const auto& info) { return info.param ? "Extended" : "Plain"; });

TEST_F(KeyboardBuffer, ReadingAKeystrokeMakesRoomForOneMore) {
    for (int i = 0; i < kKeyboardBufferSize; ++i) {
        PushKeystroke({false, static_cast<uint8_t>('a' + i)});
    }
    // Fourteen are left after this, so z is the fifteenth again and y is refused.
    EXPECT_EQ(ReadKeyByte(), 'a');
    EXPECT_TRUE(PushKeystroke({false, 'z'}));
    EXPECT_FALSE(PushKeystroke({false, 'y'}));
}

}  // namespace
