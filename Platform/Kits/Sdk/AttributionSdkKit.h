#pragma once
// The attribution SDK as the game sees it when the SDK is absent, as it is here: it starts nothing, sends no
// conversion data to its listener and reports an empty installation identifier. Every call is recorded
// (SdkCallLog).

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Zorva::Kits
{
class AttributionSdkKit final : public Tarvik::Object
{
    TARVIK_CLASS(AttributionSdkKit, Tarvik::Object)

public:
    // The settings the game starts the SDK with, and the object its conversion callbacks would reach.
    static void Init(Tarvik::String* devKey, Tarvik::String* appId, Tarvik::Object* listener);
    // Off keeps the SDK's own logging quiet.
    static void SetIsDebug(bool debug);
    static void StartSdk();
    static bool IsInitialized();
    // Empty: an absent SDK has no installation identifier.
    static Tarvik::String* GetInstallId();
};
} // namespace Zorva::Kits
