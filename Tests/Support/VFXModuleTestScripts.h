#pragma once
// Script classes of the visual-effect module ("ZorvaEngine.VFXModule.dll") that the spawner's script block calls,
// for tests until the module's own script classes exist: the spawner-state and expression-values wrappers, which
// keep the native address they are given, and the abstract base of script spawner blocks.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Registration.h"

namespace vfxscripttest
{
constexpr const char* kVFXModuleImage = "ZorvaEngine.VFXModule.dll";

class VFXSpawnerState : public Tarvik::Object
{
    TARVIK_CLASS(VFXSpawnerState, Tarvik::Object)

public:
    static VFXSpawnerState* CreateSpawnerStateWrapper();
    void SetWrapValue(void* state) { m_Ptr = state; }

    void* m_Ptr = nullptr;
};

class VFXExpressionValues : public Tarvik::Object
{
    TARVIK_CLASS(VFXExpressionValues, Tarvik::Object)

public:
    static VFXExpressionValues* CreateExpressionValuesWrapper(void* record);

    void* m_Ptr = nullptr;
};

class VFXSpawnerCallbacks : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(VFXSpawnerCallbacks, ZorvaEngine::ScriptableObject)

public:
    virtual void OnPlay(VFXSpawnerState* state, VFXExpressionValues* values, ZorvaEngine::Object* component) = 0;
    virtual void OnUpdate(VFXSpawnerState* state, VFXExpressionValues* values, ZorvaEngine::Object* component) = 0;
    virtual void OnStop(VFXSpawnerState* state, VFXExpressionValues* values, ZorvaEngine::Object* component) = 0;
};
} // namespace vfxscripttest
