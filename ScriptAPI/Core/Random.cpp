/*
 * Forwards the script class Random to the engine's generator through internal calls, which are
 * declared as handles that pair a native function type with a managed signature. No generator
 * state is kept here. Scalars come back as return values, while states and vectors are written
 * through a pointer to a local that is then returned by value. The registrations at the end
 * publish the methods and the four state fields under their script names.
 */
#include "ScriptAPI/Core/Random.h"

#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Math/Random/Random.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// get_state and set_state pass a State as a RandomGenerator by pointer cast. If the engine's type
// were larger, the getter would write past its local. The check covers size only, not the order of
// the fields.
static_assert(sizeof(ZorvaEngine::Random::State) == sizeof(RandomGenerator));

namespace ZorvaEngine
{
namespace
{
// The compiler cannot compare the signature string with the function type, so the two have to be
// changed together.
Tarvik::InternalCall<Random_InitState_Function> s_InitState("ZorvaEngine.Random::InitState(System.Int32)");
Tarvik::InternalCall<Random_get_state_Injected_Function>
    s_GetState("ZorvaEngine.Random::get_state_Injected(ZorvaEngine.Random/State&)");
Tarvik::InternalCall<Random_set_state_Injected_Function>
    s_SetState("ZorvaEngine.Random::set_state_Injected(ZorvaEngine.Random/State&)");
Tarvik::InternalCall<Random_Range_Function> s_Range("ZorvaEngine.Random::Range(System.Single,System.Single)");
Tarvik::InternalCall<Random_RandomRangeInt_Function>
    s_RandomRangeInt("ZorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
Tarvik::InternalCall<Random_get_value_Function> s_GetValue("ZorvaEngine.Random::get_value()");
Tarvik::InternalCall<Random_get_insideUnitSphere_Injected_Function>
    s_InsideUnitSphere("ZorvaEngine.Random::get_insideUnitSphere_Injected(ZorvaEngine.Vector3&)");
Tarvik::InternalCall<Random_GetRandomUnitCircle_Function>
    s_UnitCircle("ZorvaEngine.Random::GetRandomUnitCircle(ZorvaEngine.Vector2&)");
} // namespace

void Random::InitState(int32_t seed)
{
    s_InitState(seed);
}

Random::State Random::get_state()
{
    State state{};
    s_GetState(reinterpret_cast<RandomGenerator*>(&state));
    return state;
}

void Random::set_state(State value)
{
    // The address is that of this call's own copy, so it is valid only until set_state returns.
    s_SetState(reinterpret_cast<const RandomGenerator*>(&value));
}

float Random::Range(float min, float max)
{
    return s_Range(min, max);
}

int32_t Random::Range(int32_t min, int32_t max)
{
    // Integer ranges go to a call with a different name, RandomRangeInt, not to an overload of the
    // float one.
    return s_RandomRangeInt(min, max);
}

float Random::get_value()
{
    return s_GetValue();
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{};
    s_InsideUnitSphere(reinterpret_cast<Vector3f*>(&result));
    return result;
}

Vector2 Random::get_insideUnitCircle()
{
    Vector2 result{};
    s_UnitCircle(reinterpret_cast<Vector2f*>(&result));
    return result;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Random, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Random")
{
    using ZorvaEngine::Random;
    r.Method("InitState", &Random::InitState);
    r.Method("get_state", &Random::get_state);
    r.Method("set_state", &Random::set_state);
    // Range is overloaded, so the cast is needed to pick one address; both go under one name and
    // differ by parameter types.
    r.Method("Range", static_cast<float (*)(float, float)>(&Random::Range));
    r.Method("Range", static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range));
    r.Method("get_value", &Random::get_value);
    r.Method("get_insideUnitSphere", &Random::get_insideUnitSphere);
    r.Method("get_insideUnitCircle", &Random::get_insideUnitCircle);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::Random::State, ZorvaEngine::Random, ZorvaEngine::kCoreModuleImage, "State")
{
    using State = ZorvaEngine::Random::State;
    r.Field("s0", &State::s0);
    r.Field("s1", &State::s1);
    r.Field("s2", &State::s2);
    r.Field("s3", &State::s3);
}
