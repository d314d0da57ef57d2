/*
 * Builds user profiles and the local user, writes the profile's text form and registers both
 * classes with the local user interface. The local user extends the profile and adds a friend list
 * and two status flags. Default construction creates placeholder values, whereas the full
 * constructor keeps exactly what it is given.
 */
#include "ScriptAPI/GameCenter/SocialUserProfile.h"

#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/GameCenter/SocialText.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::SocialPlatforms
{
namespace
{
// Width and height of the blank texture given to a default profile.
constexpr int32_t kNewProfileImageSize = 32;
} // namespace

// Each default profile creates its own texture, so building many of them costs more than the full
// constructor, which creates nothing.
SocialUserProfile::SocialUserProfile()
    : m_UserName(Tarvik::String::New(kDefaultUserName)), m_ID(Tarvik::String::New(kPlaceholderUserID)),
      m_IsFriend(false), m_State(kUserStateOffline),
      m_Image(Tarvik::New<Texture2D>(kNewProfileImageSize, kNewProfileImageSize))
{
}

// The name comes before the identifier and both are strings, so swapped arguments would compile. A
// null image stays null, with no blank texture in its place.
SocialUserProfile::SocialUserProfile(Tarvik::String* name, Tarvik::String* id, bool friend_, int32_t state,
                                     Texture2D* image)
    : m_UserName(name), m_ID(id), m_IsFriend(friend_), m_State(state), m_Image(image)
{
}

Tarvik::String* SocialUserProfile::ToString()
{
    // The identifier comes first here, the reverse of the constructor's order, and the state is
    // written as a number: "id1 - Ann - True - 3" for a friend in state 3. The image is left out.
    SocialText text;
    text.Add(m_ID).Separator().Add(m_UserName).Separator().Add(m_IsFriend).Separator().Add(m_State);
    return text.Make();
}

// Takes the placeholder name, identifier and blank texture from the base constructor, and starts
// with an empty friend array, not null.
SocialLocalUser::SocialLocalUser() : SocialUserProfile(), m_Friends(Tarvik::Array<SocialUserProfile*>::New(0)) {}
} // namespace ZorvaEngine::SocialPlatforms

using namespace ZorvaEngine::SocialPlatforms;

TARVIK_REGISTER(ISocialLocalUser, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "ISocialLocalUser")
{
    // Through the interface, scripts can only ask whether the user is authenticated; the rest
    // needs the concrete class.
    r.Method("get_authenticated", &ISocialLocalUser::get_authenticated);
}

TARVIK_REGISTER(SocialUserProfile, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "SocialUserProfile")
{
    r.Field("m_UserName", &SocialUserProfile::m_UserName);
    r.Field("m_ID", &SocialUserProfile::m_ID);
    r.Field("m_IsFriend", &SocialUserProfile::m_IsFriend);
    r.Field("m_State", &SocialUserProfile::m_State);
    r.Field("m_Image", &SocialUserProfile::m_Image);
    r.Constructor<>();
    // Texture2D is qualified because the using directive above does not reach ZorvaEngine itself.
    r.Constructor<Tarvik::String*, Tarvik::String*, bool, int32_t, ZorvaEngine::Texture2D*>();
    r.Method("get_userName", &SocialUserProfile::get_userName);
    r.Method("get_id", &SocialUserProfile::get_id);
    r.Method("get_isFriend", &SocialUserProfile::get_isFriend);
    r.Method("get_state", &SocialUserProfile::get_state);
    r.Method("get_image", &SocialUserProfile::get_image);
    r.Method("AssignName", &SocialUserProfile::AssignName);
    r.Method("AssignId", &SocialUserProfile::AssignId);
    r.Method("AssignImage", &SocialUserProfile::AssignImage);
    r.Method("ToString", &SocialUserProfile::ToString);
}

TARVIK_REGISTER(SocialLocalUser, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms", "SocialLocalUser")
{
    r.Implements<ISocialLocalUser>();
    // Only the local user's additions are listed; the name, identifier and image are registered
    // with SocialUserProfile above.
    r.Field("m_Friends", &SocialLocalUser::m_Friends);
    r.Field("m_Authenticated", &SocialLocalUser::m_Authenticated);
    r.Field("m_Underage", &SocialLocalUser::m_Underage);
    r.Constructor<>();
    // Friends and the two flags are set by separate calls, so each can change without the others.
    r.Method("AssignFriends", &SocialLocalUser::AssignFriends);
    r.Method("MarkAuthenticated", &SocialLocalUser::MarkAuthenticated);
    r.Method("MarkUnderage", &SocialLocalUser::MarkUnderage);
    r.Method("get_authenticated", &SocialLocalUser::get_authenticated);
    r.Method("get_underage", &SocialLocalUser::get_underage);
    r.Method("get_friends", &SocialLocalUser::get_friends);
}
