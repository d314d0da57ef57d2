#pragma once
// ZorvaEngine.BootConfigData: a script object around the engine's native boot-configuration record, made by
// the engine through the class tables; ZorvaEngine.ScriptingUtility: the engine's check that script code runs.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class BootConfigData final : public Tarvik::Object
{
    TARVIK_CLASS(BootConfigData, Tarvik::Object)

public:
    BootConfigData() = default;
    // System.ArgumentException for a zero handle.
    explicit BootConfigData(void* nativeHandle);

    static BootConfigData* WrapBootConfigData(void* nativeHandle);

    void* m_Ptr = nullptr;
};

struct ScriptingUtility
{
    TARVIK_STRUCT(ScriptingUtility)

    static bool IsManagedCodeWorking() { return true; }
};
} // namespace ZorvaEngine
