#pragma once
// Small records of the player profile's document.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// A bonus box of a five-level group: 2 earned and not yet claimed, 3 claimed.
class BonusBoxStatus final : public Tarvik::Object
{
    TARVIK_CLASS(BonusBoxStatus, Tarvik::Object)

public:
    static constexpr int32_t kEarned = 2;
    static constexpr int32_t kClaimed = 3;

    BonusBoxStatus() = default;
    BonusBoxStatus(int32_t id, int32_t chapter, int32_t state) : Id(id), Chapter(chapter), State(state) {}

    int32_t Id = 0;
    int32_t Chapter = 0;
    int32_t State = 0;
};
} // namespace Game
