#pragma once
// The social SDK as the game sees it when the SDK is absent, as it is here: it never becomes initialised,
// so an initialisation's callback never comes and activations go nowhere. Every call is recorded
// (SdkCallLog).

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Delegate.h"

namespace Zorva::Kits
{
class SocialSdkKit final : public Tarvik::Object
{
    TARVIK_CLASS(SocialSdkKit, Tarvik::Object)

public:
    static bool IsInitialized();
    // The callback would run once the SDK is up; an absent SDK never is.
    static void Init(Tarvik::Action<>* onInitialized);
    static void ActivateApp();
};
} // namespace Zorva::Kits
