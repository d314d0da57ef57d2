#pragma once
// ZorvaEngine.Random: the engine's one global generator, seeded and drawn through its internal calls.
// Random/State is the whole 16-byte generator state, which scripts only save and restore.

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class Random final : public Tarvik::Object
{
    TARVIK_CLASS(Random, Tarvik::Object)

public:
    struct State
    {
        TARVIK_STRUCT(State)

        int32_t s0, s1, s2, s3;
    };

    static void InitState(int32_t seed);
    static State get_state();
    static void set_state(State value);
    // Both ends included.
    static float Range(float min, float max);
    // min included, max excluded (for min > max the roles turn round; equal bounds give min).
    static int32_t Range(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector2 get_insideUnitCircle();
};
} // namespace ZorvaEngine
