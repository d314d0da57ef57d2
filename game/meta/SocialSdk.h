#pragma once
// Starts the social SDK and reports the application's activation to it at start and at every return from
// the background; a return while the SDK is still not initialised starts its initialisation again.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace Game
{
class SocialSdk final : public Tarvik::Object
{
    TARVIK_CLASS(SocialSdk, Tarvik::Object)

public:
    // Followed by "True" or "False", the SDK's initialised flag.
    static constexpr const char* kInitMessage = "Social SDK initialised: ";

    void InitializeOrActivate();
    void OnInitComplete();
    // Nothing when paused; on resume, InitializeOrActivate.
    void OnPause(bool paused);
};
} // namespace Game
