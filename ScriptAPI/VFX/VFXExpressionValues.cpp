/*
 * Wraps a native address in a new script object and registers the factory under the name by which
 * the engine invokes it.
 */
#include "ScriptAPI/VFX/VFXExpressionValues.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::VFX
{
VFXExpressionValues* VFXExpressionValues::CreateExpressionValuesWrapper(void* nativePtr)
{
    // Every call makes a new wrapper, even for an address wrapped before; null is stored
    // unchecked.
    return Tarvik::New<VFXExpressionValues>(nativePtr);
}
} // namespace ZorvaEngine::Experimental::VFX

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXExpressionValues, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXExpressionValues")
{
    using ZorvaEngine::Experimental::VFX::VFXExpressionValues;
    r.Field("m_NativePtr", &VFXExpressionValues::m_NativePtr).Flags(Tarvik::FieldAttributes::Private);
    r.Method("CreateExpressionValuesWrapper", &VFXExpressionValues::CreateExpressionValuesWrapper);
}
