/*
 * Activation is reported at once when the SDK is already up; otherwise Init receives
 * OnInitComplete as its callback, and the report follows from there once the SDK confirms its
 * state.
 */
#include "game/meta/SocialSdk.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Sdk/SocialSdkKit.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::SocialSdkKit;

void SocialSdk::InitializeOrActivate()
{
    if (SocialSdkKit::IsInitialized())
    {
        SocialSdkKit::ActivateApp();
        return;
    }
    SocialSdkKit::Init(Tarvik::Action<>::Create(this, &SocialSdk::OnInitComplete));
}

void SocialSdk::OnInitComplete()
{
    // The callback carries no result, so the flag is asked for again; when it is false the outcome
    // is only logged and no activation is reported.
    const bool initialized = SocialSdkKit::IsInitialized();
    ZorvaEngine::Debug::Log(Tarvik::String::New(std::string(kInitMessage) + (initialized ? "True" : "False")));
    if (initialized)
        SocialSdkKit::ActivateApp();
}

void SocialSdk::OnPause(bool paused)
{
    if (!paused)
        InitializeOrActivate();
}
} // namespace Game

TARVIK_REGISTER(Game::SocialSdk, Game::kGameImage, "Game", "SocialSdk")
{
    using Game::SocialSdk;
    r.Method("InitializeOrActivate", &SocialSdk::InitializeOrActivate);
    r.Method("OnInitComplete", &SocialSdk::OnInitComplete);
    r.Method("OnPause", &SocialSdk::OnPause);
}
