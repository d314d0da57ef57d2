/*
 * Hands out the two older tables through getters and registers the same objects with the plug-in
 * registry, so engine code and plug-ins share one instance of each version.
 */
#include "Modules/XR/Subsystems/Example/LegacyInterface/XRExampleLegacyInterface.h"

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include "Modules/XR/Subsystems/Example/LegacyInterface/XRExampleLegacy.gen"

const XRExampleInterfaceV2& GetXRExampleInterfaceV2()
{
    return xrexamplelegacy::kInterfaceV2;
}

const XRExampleInterfaceV1& GetXRExampleInterfaceV1()
{
    return xrexamplelegacy::kInterfaceV1;
}

void RegisterXRExampleLegacyInterfaces(const PluginInterfaceTable& registry)
{
    // The registry takes a non-const pointer, hence the cast; nothing may write to a table through
    // it.
    registry.AddInterfaceByWords(kXRExampleInterfaceV1IDHigh, kXRExampleInterfaceV1IDLow,
                                 const_cast<XRExampleInterfaceV1*>(&xrexamplelegacy::kInterfaceV1));
    registry.AddInterfaceByWords(kXRExampleInterfaceV2IDHigh, kXRExampleInterfaceV2IDLow,
                                 const_cast<XRExampleInterfaceV2*>(&xrexamplelegacy::kInterfaceV2));
}
