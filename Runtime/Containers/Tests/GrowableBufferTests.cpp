/*
 * Checks the capacity a growable buffer picks in both growth modes, and that aligned writes and a
 * copy keep their bytes.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
TEST(GrowableBuffer, GrowsByStepOrByDoubling)
{
    GrowableBuffer step(kMemDefault, 16, 32, GrowableBuffer::kGrowByStep);
    step.Grow(16, 20);
    EXPECT_EQ(step.GetCapacity(), 48u);
    // One step would give 48 + 32 = 80, short of 148, so the requested size itself becomes the
    // capacity.
    step.Grow(48, 148);
    EXPECT_EQ(step.GetCapacity(), 148u);

    GrowableBuffer twice(kMemDefault, 16, 8, GrowableBuffer::kGrowDouble);
    twice.Grow(16, 40); // + max(8, 24), doubled
    EXPECT_EQ(twice.GetCapacity(), 80u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(twice.GetData()) % 64, 0u);
}

TEST(GrowableBuffer, WritesAlignedValuesAndCopies)
{
    GrowableBuffer buffer(kMemDefault, 0, 0, GrowableBuffer::kGrowByStep);
    buffer.Write<uint8_t>(1);
    buffer.Write<uint64_t>(0x1122334455667788ull); // padded to offset 8, past the capacity
    buffer.Write<uint16_t>(7);
    // 1 byte, 7 of padding, 8 for the 64-bit value and 2 for the last make 18.
    EXPECT_EQ(buffer.GetSize(), 18u);
    EXPECT_GE(buffer.GetCapacity(), buffer.GetSize());

    const GrowableBuffer copy(buffer);
    EXPECT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(copy.GetSize(), 18u);
    EXPECT_EQ(copy.GetData()[0], 1);
    EXPECT_EQ(*reinterpret_cast<const uint64_t*>(copy.GetData() + 8), 0x1122334455667788ull);
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(copy.GetData() + 16), 7);
}
} // namespace
