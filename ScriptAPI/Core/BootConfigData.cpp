/*
 * Wraps the engine's native boot-configuration handle in a script object and publishes that
 * wrapper, along with the script check, in the core module's class tables.
 */
#include "ScriptAPI/Core/BootConfigData.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
BootConfigData::BootConfigData(void* nativeHandle)
{
    if (nativeHandle == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("A boot configuration needs its native record.");
    // The wrapper keeps the address alone; no code here releases the record.
    m_Ptr = nativeHandle;
}

BootConfigData* BootConfigData::WrapBootConfigData(void* nativeHandle)
{
    // The constructor's check runs as part of New, so a zero handle throws and no wrapper is
    // returned.
    return Tarvik::New<BootConfigData>(nativeHandle);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::BootConfigData, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "BootConfigData")
{
    r.Field("m_Ptr", &ZorvaEngine::BootConfigData::m_Ptr);
    r.Constructor<void*>();
    r.Method("WrapBootConfigData", &ZorvaEngine::BootConfigData::WrapBootConfigData);
}
TARVIK_REGISTER(ZorvaEngine::ScriptingUtility, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ScriptingUtility")
{
    r.Method("IsManagedCodeWorking", &ZorvaEngine::ScriptingUtility::IsManagedCodeWorking);
}
