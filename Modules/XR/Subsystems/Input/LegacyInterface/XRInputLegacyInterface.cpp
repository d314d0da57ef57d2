/*
 * Builds the older input table once and publishes its address in the plug-in registry under the
 * older interface id.
 */
#include "Modules/XR/Subsystems/Input/LegacyInterface/XRInputLegacyInterface.h"

#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include "Modules/XR/Subsystems/Input/LegacyInterface/XRInputLegacy.gen"

const XRInputLegacyInterface& GetXRInputLegacyInterface()
{
    // A function-local static is initialised once, even with concurrent first calls, and its
    // address stays fixed for plug-ins holding it.
    static const XRInputLegacyInterface table = xrinputlegacy::MakeLegacyInterface();
    return table;
}

void RegisterXRInputLegacyInterface(const PluginInterfaceTable& registry)
{
    registry.AddInterfaceByWords(kXRInputLegacyInterfaceIDHigh, kXRInputLegacyInterfaceIDLow,
                                 const_cast<XRInputLegacyInterface*>(&GetXRInputLegacyInterface()));
}
