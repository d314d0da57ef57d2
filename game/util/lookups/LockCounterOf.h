#pragma once
// A lock counter that also carries a value of its own: what the flow that waits on the counter reads once the
// counter is fulfilled. Main thread only.

#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"

#include "Tarvik/Generic.h"

namespace Game
{
template <class T> class LockCounterOf final : public LockCounter
{
    TARVIK_CLASS_BODY(LockCounterOf, LockCounter)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<LockCounterOf, T>(kGameImage, "Game", "LockCounter`1");
    }

    LockCounterOf() = default;
    explicit LockCounterOf(T value) : LockCounter() { Value = value; }

    T get_Value() const { return Value; }
    void set_Value(T value) { Value = value; }

    T Value{};
};
} // namespace Game
