#pragma once
// Number helpers of the meta logic.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class NumberUtil final : public Tarvik::Object
{
    TARVIK_CLASS(NumberUtil, Tarvik::Object)

public:
    // The decimal texts of a and b, each written with at least three digits, joined and read back as a
    // 32-bit number: (4, 1) is 4001, the level identifier of chapter 4, level 1. 0 when the joined text is
    // no 32-bit number (a negative b, or a result out of range).
    static int32_t ConcatInts(int32_t a, int32_t b);
};
} // namespace Game
