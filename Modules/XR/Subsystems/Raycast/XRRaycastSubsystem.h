#pragma once
// The raycast kind: it keeps the provider's raycast function and adds no per-frame work; the provider fills
// callers' hit arrays through the interface entries.

#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystemInterface.h"
#include "Modules/XR/XRSubsystem.h"

class XRRaycastSubsystem : public XRSubsystem
{
public:
    XRRaycastSubsystem();

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entry's work: 2 with the default back for a null function.
    int32_t RegisterRaycastProvider(const RaycastProvider& given);

    // Null user data and a function that answers 1 until a provider registers.
    RaycastProvider provider;
};

// The interface entries' work on a caller's array.
XRRaycastHit* ResizeRaycastHits(XRRaycastHitArray& hits, uint32_t count);
XRRaycastHit* AppendRaycastHits(XRRaycastHitArray& hits, uint32_t count);

// The current table, as registered.
const XRRaycastSubsystemInterface& GetXRRaycastInterface();
