#pragma once
// Shared by the spawner tests: assets with one spawner system built from code (values as value expressions with
// their initial values, spawn-count CPU buffers, tasks mapping their parameters), effects that play them frame by
// frame, and a block on a state of its own with a generator the test steers.

#include "Modules/VFX/Public/Systems/VFXSpawnerSystem.h"
#include "Modules/VFX/Public/Systems/VFXSpawnerTask.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vfxtest
{
// Builds the asset's spawner: system 0, with "OnPlay" playing it unless told otherwise.
class SpawnerAssetBuilder
{
public:
    explicit SpawnerAssetBuilder(VisualEffectAsset& asset) : m_Asset(asset)
    {
        VisualEffectInfo& infos = asset.GetInfos();
        infos.m_CullingFlags = 0;
        infos.m_UpdateMode = kVFXUpdateDeltaTime;
        VFXSystemDesc system;
        system.type = kVFXSpawnerSystem;
        asset.GetSystemDescs().push_back(system);
        VFXEventDesc play;
        play.name = GetVFXOnPlayEventName();
        play.playSystems.push_back(0);
        infos.m_Events.push_back(play);
    }

    // A value expression of the type holding the words; its expression index.
    int32_t Value(int32_t type, const std::vector<float>& words)
    {
        VisualEffectInfo& infos = m_Asset.GetInfos();
        VFXExpressionContainer::Expression expression;
        expression.op = kVFXValueOp;
        expression.valueIndex = m_NextWord;
        expression.data[3] = type;
        const int32_t index = int32_t(infos.m_Expressions.m_Expressions.size());
        infos.m_Expressions.m_Expressions.push_back(expression);
        VFXPropertySheetExpressionValues& sheet = infos.m_PropertySheet;
        float w[4] = {0, 0, 0, 0};
        std::copy_n(words.begin(), std::min<size_t>(words.size(), 4), w);
        switch (type)
        {
        case kVFXValueFloat:
            sheet.m_Float.m_Array.push_back({w[0], uint32_t(index)});
            break;
        case kVFXValueFloat2:
            sheet.m_Vector2f.m_Array.push_back({Vector2f(w[0], w[1]), uint32_t(index)});
            break;
        case kVFXValueFloat3:
            sheet.m_Vector3f.m_Array.push_back({Vector3f(w[0], w[1], w[2]), uint32_t(index)});
            break;
        case kVFXValueInt32:
            sheet.m_Int.m_Array.push_back({int32_t(w[0]), uint32_t(index)});
            break;
        case kVFXValueUint32:
            sheet.m_Uint.m_Array.push_back({uint32_t(w[0]), uint32_t(index)});
            break;
        case kVFXValueBoolean:
            sheet.m_Bool.m_Array.push_back({w[0] != 0.0f, uint32_t(index)});
            break;
        case kVFXValueMatrix4x4:
        {
            Matrix4x4f matrix;
            matrix.SetIdentity();
            sheet.m_Matrix4x4f.m_Array.push_back({matrix, uint32_t(index)});
            break;
        }
        default:
            break;
        }
        m_NextWord += int32_t(VFXValueContainer::FindValueTypeSize(type));
        infos.m_Expressions.Refresh();
        return index;
    }
    int32_t Float(float value) { return Value(kVFXValueFloat, {value}); }
    int32_t Range(float min, float max) { return Value(kVFXValueFloat2, {min, max}); }

    // A CPU buffer of one element: "spawnCount" first, then the given attributes; its index.
    uint32_t Buffer(std::initializer_list<VFXLayoutElementDesc> more = {}, uint32_t stride = 4, uint32_t capacity = 1)
    {
        VFXCPUBufferDesc desc = CPUDesc(capacity, stride, {Element("spawnCount", kVFXValueFloat, 0)});
        for (const VFXLayoutElementDesc& element : more)
            desc.layout.push_back(element);
        m_Asset.GetInfos().m_CPUBuffers.push_back(desc);
        return uint32_t(m_Asset.GetInfos().m_CPUBuffers.size() - 1);
    }

    VFXSystemDesc& System(uint32_t index = 0) { return m_Asset.GetSystemDescs()[index]; }
    void Map(const char* name, uint32_t buffer, uint32_t system = 0)
    {
        System(system).buffers.push_back(VFXMapping::Make(name, int32_t(buffer)));
    }
    VFXTaskDesc& Task(int32_t type, std::initializer_list<VFXMapping> values = {}, uint32_t system = 0)
    {
        VFXTaskDesc task;
        task.type = type;
        for (const VFXMapping& value : values)
            task.values.push_back(value);
        System(system).tasks.push_back(task);
        return System(system).tasks.back();
    }
    // A second spawner after the first; its index.
    uint32_t AddSpawner()
    {
        VFXSystemDesc system;
        system.type = kVFXSpawnerSystem;
        m_Asset.GetSystemDescs().push_back(system);
        return uint32_t(m_Asset.GetSystemDescs().size() - 1);
    }
    // Events play nothing at the start.
    void NoStartEvent() { m_Asset.GetInfos().m_Events.clear(); }
    void Event(const char* name, std::initializer_list<uint32_t> play, std::initializer_list<uint32_t> stop)
    {
        VFXEventDesc event;
        event.name.Init(name);
        for (uint32_t s : play)
            event.playSystems.push_back(s);
        for (uint32_t s : stop)
            event.stopSystems.push_back(s);
        m_Asset.GetInfos().m_Events.push_back(event);
    }

    VisualEffectAsset& GetAsset() { return m_Asset; }

private:
    VisualEffectAsset& m_Asset;
    int32_t m_NextWord = 0;
};

// An effect with the real spawner systems (the other types make nothing), played one frame at a time.
class VFXSpawnerTest : public VFXManagerTest
{
protected:
    void SetUp() override
    {
        VFXManagerTest::SetUp();
        Manager();
    }

    SpawnerAssetBuilder Build() { return SpawnerAssetBuilder(Asset()); }
    // Seeded with the seed on every play; the asset finished as a read finishes it.
    VisualEffect& Play(VisualEffectAsset& asset, uint32_t seed = 5)
    {
        asset.RebuildDefaultAttributeBuffer();
        GameObject& go = NewGameObject("Effect", true);
        m_GameObjects.push_back(&go);
        VisualEffect& effect = AddComponent<VisualEffect>(go);
        effect.SetResetSeedOnPlay(false);
        effect.SetStartSeed(seed);
        effect.RebuildFromAsset(&asset);
        return effect;
    }
    void Frame(VisualEffect& effect, float deltaTime)
    {
        effect.Update(deltaTime, deltaTime, m_Manager->GetFrameBatch());
    }
    static VFXSpawnerSystem* Spawner(VisualEffect& effect, uint32_t index = 0)
    {
        return static_cast<VFXSpawnerSystem*>(effect.FindSystem(index));
    }
    // The first float of the component's CPU buffer.
    static float FirstFloat(VisualEffect& effect, uint32_t buffer)
    {
        float value;
        std::memcpy(&value, effect.GetCPUBuffers()[buffer].GetData().data(), sizeof(value));
        return value;
    }
};

// One block of the effect's asset task on a state of its own, over an output buffer of its own, drawing from a
// generator the test sets.
class BlockHarness
{
public:
    BlockHarness(VisualEffect& effect, const VFXTaskDesc& task, const VFXCPUBufferDesc& output)
        : m_Effect(effect), m_State(kMemVFX)
    {
        m_Attribute = VFXEventAttribute::Create(kMemVFX);
        m_Attribute->GetBuffer()->InitFromDesc(output);
        m_State.BuildPlans(effect, m_Attribute, dynamic_array<uint32_t>(kMemTempAlloc),
                           dynamic_array<uint32_t>(kMemTempAlloc));
        m_Block = CreateSpawnerTask(task.type, kMemVFX);
        m_Block->Initialize(effect, task, m_State);
    }
    ~BlockHarness()
    {
        m_Block->Release();
        ZORVA_DELETE(m_Block, kMemVFX);
        m_State.DetachAttribute();
        VFXEventAttribute::Destroy(m_Attribute, kMemVFX);
    }
    BlockHarness(const BlockHarness&) = delete;
    BlockHarness& operator=(const BlockHarness&) = delete;

    void Play()
    {
        m_State.Play(VFXAttributeBuffer(), 0);
        m_Block->OnPlay(m_Effect.GetValueContainer(), m_State, random, m_Effect);
    }
    void Stop()
    {
        m_State.Stop(VFXAttributeBuffer(), 0);
        m_Block->OnStop(m_Effect.GetValueContainer(), m_State, random, m_Effect);
    }
    // One update as the system runs it, without the carried fraction: the frame's count.
    float Update(float deltaTime)
    {
        m_State.BeginFrame(deltaTime);
        m_Block->OnUpdate(m_Effect.GetValueContainer(), m_State, random, m_Effect);
        m_State.AdvanceTime();
        return *m_State.SpawnCount();
    }
    const VFXAttributeBuffer& Output() const { return *m_Attribute->GetBuffer(); }
    VFXSpawnerState& State() { return m_State; }

    RandomGenerator random;

private:
    VisualEffect& m_Effect;
    VFXSpawnerState m_State;
    VFXEventAttribute* m_Attribute = nullptr;
    VFXSpawnerTask* m_Block = nullptr;
};
} // namespace vfxtest
