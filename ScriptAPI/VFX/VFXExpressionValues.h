#pragma once
// ZorvaEngine.Experimental.VFX.VFXExpressionValues: the script view of a spawner's expression values. It only
// borrows the runtime's record: there is nothing to release.

#include "ScriptAPI/VFX/VFXEventAttribute.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::Experimental::VFX
{
class VFXExpressionValues final : public Tarvik::Object
{
    TARVIK_CLASS(VFXExpressionValues, Tarvik::Object)

public:
    explicit VFXExpressionValues(void* nativePtr) : m_NativePtr(nativePtr) {}

    // Engine entry point: a view of the record at the address.
    static VFXExpressionValues* CreateExpressionValuesWrapper(void* nativePtr);

    void* m_NativePtr = nullptr;
};
} // namespace ZorvaEngine::Experimental::VFX
