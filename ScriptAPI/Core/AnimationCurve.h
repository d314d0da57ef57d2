#pragma once
// ZorvaEngine.AnimationCurve: a keyed float curve owned by the engine. The script object keeps the native
// curve's address in its one field, makes the curve in its constructor and frees it in its finalizer;
// copying the reference shares the curve. Keyframe is the engine's key record; WrapMode the script's names
// for the wrap rules, which the engine converts to its own codes.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class WrapMode : int32_t
{
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

struct Keyframe
{
    TARVIK_STRUCT(Keyframe)

    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;

    Keyframe() = default;
    // Every other field 0, the weights included.
    Keyframe(float time, float value)
        : m_Time(time), m_Value(value), m_InTangent(0), m_OutTangent(0), m_WeightedMode(0), m_InWeight(0),
          m_OutWeight(0)
    {
    }

    float get_time() const { return m_Time; }
    float get_value() const { return m_Value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // Kept for old scripts: no field behind them; they read 0 and store nothing.
    int32_t get_modeA() const { return 0; }
    void set_modeA(int32_t) {}
    int32_t get_modeB() const { return 0; }
    void set_modeB(int32_t) {}
};

class AnimationCurve final : public Tarvik::Object
{
    TARVIK_CLASS(AnimationCurve, Tarvik::Object)

public:
    AnimationCurve();
    explicit AnimationCurve(Tarvik::Array<Keyframe>* keys);
    void Finalize() override;

    float Evaluate(float time);
    // A new array on every call.
    Tarvik::Array<Keyframe>* get_keys();
    // The new key's index, or -1 when a key with that time exists.
    int32_t AddKey(Keyframe key);
    Keyframe get_Item(int32_t index) { return GetKey(index); }
    // System.IndexOutOfRangeException "GetKey" for a bad index.
    Keyframe GetKey(int32_t index);
    int32_t get_length();
    WrapMode get_preWrapMode();
    void set_preWrapMode(WrapMode value);
    WrapMode get_postWrapMode();
    void set_postWrapMode(WrapMode value);

    bool Equals(Tarvik::Object* other) override;
    bool Equals(AnimationCurve* other);
    // The low 32 bits of the native address: curves equal by content usually hash apart.
    int32_t GetHashCode() override;

    void* m_NativePtr = nullptr;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::WrapMode)
