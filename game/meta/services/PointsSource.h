#pragma once
// Where the player's points come from: whatever pays points reports them here, and the points progress
// tracker hears every report.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PointsSource final : public Tarvik::Object
{
    TARVIK_CLASS(PointsSource, Tarvik::Object)

public:
    void Earn(int32_t amount)
    {
        if (Tarvik::Action<int32_t>* handlers = PointsEarned)
            handlers->Invoke(amount);
    }
    void add_PointsEarned(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(PointsEarned, h); }
    void remove_PointsEarned(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(PointsEarned, h); }

    Tarvik::Action<int32_t>* PointsEarned = nullptr;
};
} // namespace Game
