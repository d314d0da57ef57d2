#pragma once
// ZorvaEngine.SocialPlatforms.SocialUserProfile and SocialLocalUser: a player as the social platform hands it to
// scripts, and the one local player with its friends and sign-in state. Plain data; only a new profile's image
// reaches the engine (a texture of its own).

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture2D;

constexpr const char* kGameCenterModuleImage = "ZorvaEngine.GameCenterModule.dll";

namespace SocialPlatforms
{
// The texts a profile, score or leaderboard has before the platform fills it.
constexpr const char* kPlaceholderUserID = "0";
constexpr const char* kDefaultUserName = "Uninitialized";
// The state the platform gives the profiles it converts.
constexpr int32_t kUserStateOffline = 3;

// What the platform reads of the local user.
class ISocialLocalUser
{
    TARVIK_INTERFACE(ISocialLocalUser)

public:
    virtual bool get_authenticated() = 0;

protected:
    ~ISocialLocalUser() = default;
};

class SocialUserProfile : public Tarvik::Object
{
    TARVIK_CLASS(SocialUserProfile, Tarvik::Object)

public:
    // The default texts, state 3 and a new 32 x 32 image.
    SocialUserProfile();
    SocialUserProfile(Tarvik::String* name, Tarvik::String* id, bool friend_, int32_t state, Texture2D* image);

    Tarvik::String* get_userName() { return m_UserName; }
    Tarvik::String* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    int32_t get_state() { return m_State; }
    Texture2D* get_image() { return m_Image; }
    void AssignName(Tarvik::String* name) { m_UserName = name; }
    void AssignId(Tarvik::String* id) { m_ID = id; }
    void AssignImage(Texture2D* image) { m_Image = image; }
    Tarvik::String* ToString() override;

    Tarvik::String* m_UserName = nullptr;
    Tarvik::String* m_ID = nullptr;
    bool m_IsFriend = false;
    int32_t m_State = kUserStateOffline;
    Texture2D* m_Image = nullptr;
};

class SocialLocalUser final : public SocialUserProfile, public ISocialLocalUser
{
    TARVIK_CLASS(SocialLocalUser, SocialUserProfile)

public:
    SocialLocalUser();

    void AssignFriends(Tarvik::Array<SocialUserProfile*>* friends) { m_Friends = friends; }
    void MarkAuthenticated(bool value) { m_Authenticated = value; }
    void MarkUnderage(bool value) { m_Underage = value; }
    bool get_authenticated() override { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    Tarvik::Array<SocialUserProfile*>* get_friends() { return m_Friends; }

    Tarvik::Array<SocialUserProfile*>* m_Friends = nullptr;
    bool m_Authenticated = false;
    bool m_Underage = false;
};
} // namespace SocialPlatforms
} // namespace ZorvaEngine
