// The social sample's script: at start it signs the local user in on the Game Center platform and logs the
// answer its callback gets, which in the player (no Game Center) comes at once: False and the platform's text.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Sample
{
class SocialSignIn : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SocialSignIn, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        using namespace ZorvaEngine::SocialPlatforms;
        GameCenter::GameCenterPlatform* platform = Tarvik::New<GameCenter::GameCenterPlatform>();
        platform->Authenticate(platform->GetLocalPlayer(),
                               SocialAuthenticateCallback::Create(this, &SocialSignIn::OnSignedIn));
    }

    void OnSignedIn(bool success, Tarvik::String* error)
    {
        const std::string text = std::string("SocialSignIn: signed in ") + (success ? "True" : "False") + ", " +
                                 (error != nullptr ? error->ToUtf8() : "no error");
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::SocialSignIn, "SampleScripts.dll", "Sample", "SocialSignIn")
{
    r.Method("Start", &Sample::SocialSignIn::Start);
    r.Method("OnSignedIn", &Sample::SocialSignIn::OnSignedIn);
}
