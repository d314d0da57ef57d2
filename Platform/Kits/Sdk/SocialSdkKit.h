#pragma once
// The social SDK as the game sees it when the SDK is absent, as it is here: it never becomes initialised on
// its own, so an initialisation's callback never comes and activations go nowhere. A host or test can end
// the pending initialisations as the SDK would (FinishInit). Every call of the game is recorded
// (SdkCallLog).

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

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

    // What the SDK does when its start-up ends: it is initialised (or not), then every initialisation's
    // callback still waiting runs once, in call order.
    static void FinishInit(bool initialized);
    // Not initialised, no callback waiting.
    static void Reset();

private:
    static bool s_Initialized;
    static Tarvik::List<Tarvik::Action<>*>* s_Pending;
};
} // namespace Zorva::Kits
