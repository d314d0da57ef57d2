#include "Platform/Kits/Sdk/SocialSdkKit.h"

#include "Platform/Kits/Sdk/SdkCallLog.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
bool SocialSdkKit::IsInitialized()
{
    SdkCallLog::Record("Social.IsInitialized");
    return false;
}

void SocialSdkKit::Init(Tarvik::Action<>*)
{
    SdkCallLog::Record("Social.Init");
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
}
