#pragma once
// The local Game Center player as scripts see it: whether Game Center is supported here (the local-player
// class was found), authentication with its sign-in view and photo, the player's facts and the held user
// image. One per process; creating it also keeps the script root domain for the threads that answer later.
//
// The bridge's own state that completions on other threads touch (the held user image, the achievement
// cache) is guarded by the bridge's mutex.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <mutex>

namespace GameCenter
{
std::mutex& BridgeMutex();

class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    bool IsSupported() const { return m_Supported; }
    ScriptingDomainPtr GetDomain() const { return m_Domain; }

    // Main thread: the script calls.
    void Authenticate();
    bool GetAuthenticated() const;
    core::string GetUserName() const;
    core::string GetUserID() const;
    bool GetIsUnderage() const;
    // The photo's texture once signed in; otherwise a new blank image, which is then the held one.
    ScriptingObjectPtr GetUserImage();

    // The held image becomes this texture's script object (any thread; null forgets it).
    void SetUserImage(ScriptingObjectPtr texture);

    // Tests: no image held, no sign-in view remembered.
    void Forget();

private:
    GcLocalUser();

    bool m_Supported = false;
    ScriptingDomainPtr m_Domain = nullptr;
    ScriptingGCHandle m_UserImage;    // under BridgeMutex
    bool m_ShowingSignInView = false; // main thread
};
} // namespace GameCenter
