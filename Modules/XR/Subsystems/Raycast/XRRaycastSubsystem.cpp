/*
 * Keeps one raycast function with its user data, and gives providers the entries that size a
 * caller's hit array. The lifecycle overrides go straight to the base's provider calls, since this
 * kind has no callbacks or tables of its own to set up or drop.
 */
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"

#include "Modules/XR/Subsystems/XRProviderArrays.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
// Keeps the stored function callable while no provider is registered; the hits stay untouched.
int32_t RaycastDoesNothing(XRSubsystemHandle, void*, const void*, XRRaycastHitArray*)
{
    return kXRFailure;
}

XRRaycastHit* ResizeRaycastHitsEntry(XRRaycastHitArray* hits, uint32_t count)
{
    return hits != nullptr ? ResizeRaycastHits(*hits, count) : nullptr;
}

XRRaycastHit* AppendRaycastHitsEntry(XRRaycastHitArray* hits, uint32_t count)
{
    return hits != nullptr ? AppendRaycastHits(*hits, count) : nullptr;
}

const XRRaycastSubsystemInterface s_RaycastInterface = {
    &XRRegisterLifecycleProvider,
    &RegisterKindProvider<XRRaycastSubsystem, RaycastProvider, &XRRaycastSubsystem::RegisterRaycastProvider>,
    &ResizeRaycastHitsEntry, &AppendRaycastHitsEntry};
} // namespace

const XRRaycastSubsystemInterface& GetXRRaycastInterface()
{
    return s_RaycastInterface;
}

XRRaycastHit* ResizeRaycastHits(XRRaycastHitArray& hits, uint32_t count)
{
    // The old size marks where zeroing begins, so hits already written survive a growing resize.
    return ResizeProviderArray(hits, count, hits.size());
}

XRRaycastHit* AppendRaycastHits(XRRaycastHitArray& hits, uint32_t count)
{
    // Read before the resize, because it is both the first index to zero and the offset of the
    // result: with 3 hits present and a count of 2, the array grows to 5 and the pointer returned
    // is to index 3.
    const size_t present = hits.size();
    return ResizeProviderArray(hits, present + count, present) + present;
}

XRRaycastSubsystem::XRRaycastSubsystem() : provider{nullptr, &RaycastDoesNothing} {}

int32_t XRRaycastSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRRaycastSubsystem::Start()
{
    return StartProvider();
}

void XRRaycastSubsystem::Stop()
{
    StopProvider();
}

void XRRaycastSubsystem::Shutdown()
{
    ShutdownProvider();
}

ScriptingClassPtr XRRaycastSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrRaycastSubsystem);
}

int32_t XRRaycastSubsystem::RegisterRaycastProvider(const RaycastProvider& given)
{
    provider.userData = given.userData;
    if (given.Raycast == nullptr)
    {
        // Resets both fields, so the user data stored above is not left paired with the default
        // function.
        provider = {nullptr, &RaycastDoesNothing};
        return kXRInvalidArguments;
    }
    provider.Raycast = given.Raycast;
    return kXRSuccess;
}
