#pragma once
// Shared by the component and system tests: systems of every type that record what the component asks of them
// (resets, updates with their times, plays and stops with their attribute's first word, bounds), installed for
// types 0 to 2 while a test runs, and an asset whose expressions write the times and transforms they were given.

#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include <string>
#include <vector>

namespace vfxtest
{
struct SystemCall
{
    std::string what;
    uint32_t system;
    float deltaTime;
    float totalTime;
    // A play's or stop's first attribute word, else 0.
    uint32_t word;
};

// What every recording system wrote, and the box each adds to the bounds (none while not set).
struct SystemRecord
{
    std::vector<SystemCall> calls;
    bool addBounds = false;
    MinMaxAABB bounds{Vector3f(-1, -2, -3), Vector3f(1, 2, 3)};
    // Called from the first play of system 0, with the component.
    void (*onFirstPlay)(VisualEffect&) = nullptr;

    size_t Count(const char* what) const
    {
        size_t n = 0;
        for (const SystemCall& call : calls)
            n += call.what == what;
        return n;
    }
    std::vector<std::string> Sequence() const
    {
        std::vector<std::string> sequence;
        for (const SystemCall& call : calls)
            sequence.push_back(call.what + " " + std::to_string(call.system));
        return sequence;
    }
};

inline SystemRecord& Record()
{
    static SystemRecord record;
    return record;
}

class RecordingSystem : public VFXSystem
{
public:
    using VFXSystem::VFXSystem;
    void Reset() override { Record().calls.push_back({"reset", GetSystemIndex(), 0, 0, 0}); }
    void Update(const VFXEvaluationContext& context, VFXFrameBatch&) override
    {
        Record().calls.push_back({"update", GetSystemIndex(), context.deltaTime, context.totalTime, 0});
    }
    void ComputeBounds(MinMaxAABB& box) const override
    {
        Record().calls.push_back({"bounds", GetSystemIndex(), 0, 0, 0});
        if (Record().addBounds)
        {
            box.Encapsulate(Record().bounds.m_Min);
            box.Encapsulate(Record().bounds.m_Max);
        }
    }

    static VFXSystem* Create(VisualEffect& component, uint32_t index)
    {
        return ZORVA_NEW(RecordingSystem, component.GetMemoryLabel())(component, index);
    }
    static uint32_t FirstWord(const VFXEventAttribute* attribute)
    {
        const VFXAttributeBuffer* buffer = attribute != nullptr ? attribute->GetBuffer() : nullptr;
        return buffer != nullptr && !buffer->GetData().empty() ? buffer->GetData()[0] : 0;
    }
    static void Play(VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
    {
        const bool first = Record().Count("play") == 0;
        Record().calls.push_back(
            {"play", system.GetSystemIndex(), context.deltaTime, context.totalTime, FirstWord(attribute)});
        if (first && Record().onFirstPlay != nullptr)
            Record().onFirstPlay(system.GetOwner());
    }
    static void Stop(VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
    {
        Record().calls.push_back(
            {"stop", system.GetSystemIndex(), context.deltaTime, context.totalTime, FirstWord(attribute)});
    }
};

// The manager test fixture with recording systems installed for the three types.
class VisualEffectTest : public VFXManagerTest
{
protected:
    void SetUp() override
    {
        VFXManagerTest::SetUp();
        Record() = SystemRecord();
        for (int32_t type = 0; type < 3; ++type)
            m_Previous[type] = SetVFXSystemTypeFunctions(
                type, {&RecordingSystem::Create, &RecordingSystem::Play, &RecordingSystem::Stop});
        Manager();
    }
    void TearDown() override
    {
        VFXManagerTest::TearDown();
        for (int32_t type = 0; type < 3; ++type)
            SetVFXSystemTypeFunctions(type, m_Previous[type]);
        Record() = SystemRecord();
    }

    // Expressions: 0 the total time (word 0), 1 the delta time (word 1), 2 the local-to-world matrix (words 2 to
    // 17), 3 its inverse (words 18 to 33), 4 the exposed float "Rate" (word 34, 16 by default), 5 the seed (word
    // 35). The event attribute layout: "spawnCount" then a float3 "color", one element of 4 words, holding 7 in
    // its first word. Events: "OnPlay" plays system 0, "Stop" stops it, "Second" plays 2. Three systems of types
    // 0, 1, 2; culling flags 0 and no prewarm.
    VisualEffectAsset& PlayingAsset()
    {
        VisualEffectAsset& asset = Asset();
        VisualEffectInfo& infos = asset.GetInfos();
        const int32_t ops[6] = {7, 6, 9, 10, kVFXValueOp, 8};
        const int32_t indexes[6] = {0, 1, 2, 18, 34, 35};
        for (int i = 0; i < 6; ++i)
        {
            VFXExpressionContainer::Expression expression;
            expression.op = ops[i];
            expression.valueIndex = indexes[i];
            expression.data[3] = kVFXValueFloat;
            infos.m_Expressions.m_Expressions.push_back(expression);
        }
        infos.m_Expressions.Refresh();
        infos.m_PropertySheet.m_Float.m_Array.push_back({16.0f, 4});
        infos.m_ExposedExpressions.push_back(VFXMapping::Make("Rate", 4));
        infos.m_CPUBuffers.push_back(CPUDesc(
            1, 4, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1)}, {7, 0, 0, 0}));
        for (const auto& [name, play, stop] :
             {std::tuple<const char*, int, int>{"OnPlay", 0, -1}, {"Stop", -1, 0}, {"Second", 2, -1}})
        {
            VFXEventDesc event;
            event.name.Init(name);
            if (play >= 0)
                event.playSystems.push_back(uint32_t(play));
            if (stop >= 0)
                event.stopSystems.push_back(uint32_t(stop));
            infos.m_Events.push_back(event);
        }
        infos.m_CullingFlags = 0;
        for (int32_t type = 0; type < 3; ++type)
        {
            VFXSystemDesc system;
            system.type = type;
            asset.GetSystemDescs().push_back(system);
        }
        return asset;
    }

    // The value word the expressions wrote.
    static float Word(VisualEffect& effect, int32_t index) { return effect.GetValueContainer().GetFloat(index); }

    VFXSystemTypeFunctions m_Previous[3];
};
} // namespace vfxtest
