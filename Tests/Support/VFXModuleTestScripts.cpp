/*
 * Defines the two wrapper factories and registers the three script classes with Tarvik under the
 * visual-effect module's image and namespace. Each registration body lists what script code can
 * reach by name, so a new member has to be added there too; the callbacks base lists nothing.
 */
#include "Tests/Support/VFXModuleTestScripts.h"

#include "Tarvik/Object.h"

namespace vfxscripttest
{
// The new wrapper's m_Ptr is null until SetWrapValue is called.
VFXSpawnerState* VFXSpawnerState::CreateSpawnerStateWrapper()
{
    return Tarvik::New<VFXSpawnerState>();
}

VFXExpressionValues* VFXExpressionValues::CreateExpressionValuesWrapper(void* record)
{
    VFXExpressionValues* values = Tarvik::New<VFXExpressionValues>();
    // Only the address is kept, so the record has to outlive every use made of it through the
    // wrapper.
    values->m_Ptr = record;
    return values;
}
} // namespace vfxscripttest

TARVIK_REGISTER(vfxscripttest::VFXSpawnerState, vfxscripttest::kVFXModuleImage, "ZorvaEngine.Experimental.VFX",
                "VFXSpawnerState")
{
    r.Field("m_Ptr", &vfxscripttest::VFXSpawnerState::m_Ptr);
    r.Method("CreateSpawnerStateWrapper", &vfxscripttest::VFXSpawnerState::CreateSpawnerStateWrapper);
    r.Method("SetWrapValue", &vfxscripttest::VFXSpawnerState::SetWrapValue);
}

TARVIK_REGISTER(vfxscripttest::VFXExpressionValues, vfxscripttest::kVFXModuleImage, "ZorvaEngine.Experimental.VFX",
                "VFXExpressionValues")
{
    r.Field("m_Ptr", &vfxscripttest::VFXExpressionValues::m_Ptr);
    r.Method("CreateExpressionValuesWrapper", &vfxscripttest::VFXExpressionValues::CreateExpressionValuesWrapper);
}

TARVIK_REGISTER(vfxscripttest::VFXSpawnerCallbacks, vfxscripttest::kVFXModuleImage, "ZorvaEngine.Experimental.VFX",
                "VFXSpawnerCallbacks")
{
}
