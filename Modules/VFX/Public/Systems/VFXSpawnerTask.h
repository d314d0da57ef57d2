#pragma once
// The blocks a spawner system runs on the main thread, one per spawner task of its description: each adds to
// the frame's spawn count of the spawner's state or writes its output attributes. Parameters are read from the
// component's value container by the task's value mappings (the last mapping of a name wins); a parameter the
// task does not map leaves the block's contribution out.
//
// The built-in blocks act only while the spawner plays; a script block is told of every play, update and stop.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Random/Random.h"

#include <cstdint>

class VFXSpawnerState;
class VFXValueContainer;
class VisualEffect;
struct VFXTaskDesc;

class VFXSpawnerTask
{
public:
    virtual void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) = 0;
    virtual void OnPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                        VisualEffect& component) = 0;
    virtual void OnUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                          VisualEffect& component) = 0;
    virtual void OnStop(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                        VisualEffect& component) = 0;
    // What the block holds beyond itself goes; the system calls it before destroying the block.
    virtual void Release() = 0;
    virtual void Hook1() = 0;
    virtual void Hook2() = 0;
    virtual ~VFXSpawnerTask() = default;
};

// The block of a spawner task type (0x10000000 to 0x10000005) under the label, or null for any other type.
VFXSpawnerTask* CreateSpawnerTask(int32_t type, MemLabelId label);

// A draw of [0, 1], both ends included, from the component's generator: the low 23 bits of the next word.
inline float DrawSpawnerRandom(RandomGenerator& random)
{
    return RandomBitsToFloat01(random.Next());
}

// The word offset of the task's last value mapping of that name in the component's value container, or -1.
int32_t FindSpawnerParameter(const VisualEffect& component, const VFXTaskDesc& task, int32_t name);

class VFXSpawnerBuiltIn : public VFXSpawnerTask
{
public:
    void OnPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random, VisualEffect&) override
    {
        DoPlay(values, state, random);
    }
    void OnUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random, VisualEffect&) override;
    void OnStop(VFXValueContainer&, VFXSpawnerState&, RandomGenerator&, VisualEffect&) override {}
    void Release() override {}
    void Hook1() override {}
    void Hook2() override {}

    virtual void DoPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) = 0;
    virtual void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) = 0;
};

// Rate particles per second.
class VFXSpawnerConstantRate final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void DoPlay(VFXValueContainer&, VFXSpawnerState&, RandomGenerator&) override {}
    void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;

private:
    int32_t m_Rate = -1;
};

// "Count" particles once per play, after "Delay" seconds; both ranges drawn.
class VFXSpawnerBurst final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void DoPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;
    void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;

private:
    bool m_Fired = false;
    float m_Delay = 0.0f;
    int32_t m_Count = -1;
    int32_t m_DelayRange = -1;
};

// "nb" particles every "period" seconds, each drawn anew, at most once per frame.
class VFXSpawnerPeriodicBurst final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void DoPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;
    void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;

private:
    float m_Next = 0.0f;
    int32_t m_Nb = -1;
    int32_t m_Period = -1;
};

// A rate that moves linearly between rates drawn from "nb" over segments whose length is drawn from "period".
class VFXSpawnerVariableRate final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void DoPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;
    void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;

private:
    void NewSegment(const VFXValueContainer& values, RandomGenerator& random, float start);

    float m_RateFrom = 0.0f;
    float m_RateTo = 0.0f;
    float m_TimeFrom = 0.0f;
    float m_TimeTo = 0.0f;
    int32_t m_Nb = -1;
    int32_t m_Period = -1;
};

// The value of the task's first value mapping written into the output attribute of the same name and type at
// every update.
class VFXSpawnerSetAttribute final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void DoPlay(VFXValueContainer&, VFXSpawnerState&, RandomGenerator&) override {}
    void DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random) override;

private:
    int32_t m_ValueOffset = -1;
    int32_t m_AttributeOffset = -1;
    uint32_t m_ByteCount = 0;
};
