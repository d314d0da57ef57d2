/*
 * Answers the game's attribution calls by recording a fixed name for each and doing nothing else,
 * so the arguments of Init are dropped and no call changes what a later one returns.
 */
#include "Platform/Kits/Sdk/AttributionSdkKit.h"

#include "Platform/Kits/Sdk/SdkCallLog.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
void AttributionSdkKit::Init(Tarvik::String*, Tarvik::String*, Tarvik::Object*)
{
    SdkCallLog::Record("Attribution.Init");
}

void AttributionSdkKit::SetIsDebug(bool debug)
{
    // The flag is written into the recorded name, so a test can tell the two settings apart.
    SdkCallLog::Record(debug ? "Attribution.SetIsDebug(True)" : "Attribution.SetIsDebug(False)");
}

void AttributionSdkKit::StartSdk()
{
    SdkCallLog::Record("Attribution.StartSdk");
}

bool AttributionSdkKit::IsInitialized()
{
    SdkCallLog::Record("Attribution.IsInitialized");
    // Stays false even after Init and StartSdk, so code that waits for true would wait forever.
    return false;
}

Tarvik::String* AttributionSdkKit::GetInstallId()
{
    SdkCallLog::Record("Attribution.GetInstallId");
    return Tarvik::String::Empty();
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::AttributionSdkKit, Zorva::Kits::kImage, "Zorva.Kits.Sdk", "AttributionSdkKit")
{
    using Zorva::Kits::AttributionSdkKit;
    r.Method("Init", &AttributionSdkKit::Init);
    r.Method("SetIsDebug", &AttributionSdkKit::SetIsDebug);
    r.Method("StartSdk", &AttributionSdkKit::StartSdk);
    r.Method("IsInitialized", &AttributionSdkKit::IsInitialized);
    r.Method("GetInstallId", &AttributionSdkKit::GetInstallId);
}
