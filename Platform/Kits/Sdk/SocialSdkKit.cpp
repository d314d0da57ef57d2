/*
 * Holds the callbacks given to Init until a host calls FinishInit, which sets the state that
 * IsInitialized reports and then invokes them in the order they were added. Init by itself never
 * completes.
 */
#include "Platform/Kits/Sdk/SocialSdkKit.h"

#include "Platform/Kits/Sdk/SdkCallLog.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
bool SocialSdkKit::s_Initialized = false;
Tarvik::List<Tarvik::Action<>*>* SocialSdkKit::s_Pending = nullptr;

bool SocialSdkKit::IsInitialized()
{
    SdkCallLog::Record("Social.IsInitialized");
    return s_Initialized;
}

void SocialSdkKit::Init(Tarvik::Action<>* onInitialized)
{
    SdkCallLog::Record("Social.Init");
    // A call without a callback is still recorded, but leaves nothing to invoke.
    if (onInitialized == nullptr)
        return;
    if (s_Pending == nullptr)
        s_Pending = Tarvik::New<Tarvik::List<Tarvik::Action<>*>>();
    s_Pending->Add(onInitialized);
}

void SocialSdkKit::FinishInit(bool initialized)
{
    // Set before the callbacks run, so they can ask IsInitialized for the outcome; they are
    // invoked for false as well as true.
    s_Initialized = initialized;
    Tarvik::List<Tarvik::Action<>*>* pending = s_Pending;
    // Detached before the loop, so a callback that calls Init again joins a new list and waits for
    // the next FinishInit.
    s_Pending = nullptr;
    if (pending == nullptr)
        return;
    for (int32_t i = 0; i < pending->Count(); ++i)
        (*pending)[i]->Invoke();
}

void SocialSdkKit::Reset()
{
    s_Initialized = false;
    // Callbacks still waiting are discarded without being invoked.
    s_Pending = nullptr;
}

void SocialSdkKit::ActivateApp()
{
    SdkCallLog::Record("Social.ActivateApp");
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::SocialSdkKit, Zorva::Kits::kImage, "Zorva.Kits.Sdk", "SocialSdkKit")
{
    using Zorva::Kits::SocialSdkKit;
    r.Method("IsInitialized", &SocialSdkKit::IsInitialized);
    r.Method("Init", &SocialSdkKit::Init);
    r.Method("ActivateApp", &SocialSdkKit::ActivateApp);
    r.Method("FinishInit", &SocialSdkKit::FinishInit);
}
