#pragma once
// A spawner block written as a script: the task's processor is a script whose class derives from the module's
// VFXSpawnerCallbacks and has OnPlay, OnUpdate and OnStop (in the class or a base below VFXSpawnerCallbacks).
// The block hosts one instance of it and calls it at every play, update and stop of the spawner, playing or
// not, with script wrappers of the spawner's state, of the task's values and of the component.
//
// The values wrapper is handed the address of a 16-byte record that names the task's values: during a call
// it points at the (name, value offset) pairs and at the component's value container, between calls at
// nothing. The state wrapper is pointed at the native state before each call.

#include "Modules/VFX/Public/Systems/VFXSpawnerTask.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One value of the task: its name's id and the word offset of its expression's value.
struct VFXSpawnerNameOffset
{
    int32_t name;
    int32_t offset;
};

// What the script side of VFXExpressionValues reads while a callback runs; both null between calls.
struct VFXExpressionValuesRecord
{
    const dynamic_array<VFXSpawnerNameOffset>* nameOffsets;
    VFXValueContainer* values;
};
static_assert(sizeof(VFXExpressionValuesRecord) == 16, "the values wrapper reads a 16-byte record");

class VFXSpawnerCustomCallback final : public VFXSpawnerTask
{
public:
    ~VFXSpawnerCustomCallback() override;

    void Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void OnPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                VisualEffect& component) override;
    void OnUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                  VisualEffect& component) override;
    void OnStop(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                VisualEffect& component) override;
    // The host destroyed, both wrappers let go, the record and the name list freed.
    void Release() override;
    void Hook1() override {}
    void Hook2() override {}

    bool IsInitialized() const { return m_Initialized; }
    InstanceID GetHostID() const { return m_Host; }
    const ScriptingGCHandle& GetStateWrapper() const { return m_StateWrapper; }
    const ScriptingGCHandle& GetValuesWrapper() const { return m_ValuesWrapper; }
    const VFXExpressionValuesRecord* GetValuesRecord() const { return m_ValuesRecord; }
    const dynamic_array<VFXSpawnerNameOffset>& GetNameOffsets() const { return m_NameOffsets; }

private:
    void Call(ScriptingMethodPtr method, VFXValueContainer& values, VFXSpawnerState& state, VisualEffect& component);

    // The host is named by its instance ID, so that a host destroyed elsewhere reads as gone.
    InstanceID m_Host = kInstanceIDNone;
    ScriptingGCHandle m_StateWrapper;
    ScriptingGCHandle m_ValuesWrapper;
    VFXExpressionValuesRecord* m_ValuesRecord = nullptr;
    dynamic_array<VFXSpawnerNameOffset> m_NameOffsets{kMemDynamicArray};
    ScriptingMethodPtr m_OnPlay = nullptr;
    ScriptingMethodPtr m_OnUpdate = nullptr;
    ScriptingMethodPtr m_OnStop = nullptr;
    MemLabelId m_Label = kMemDynamicArray;
    bool m_Initialized = false;
};
