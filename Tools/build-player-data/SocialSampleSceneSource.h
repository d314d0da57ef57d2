#pragma once
// The social sample's scene ("Assets/Scenes/Social.zorva"): one root object carrying the sign-in script
// (Sample.SocialSignIn), which signs the local user in on the Game Center platform at start and logs the answer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

namespace social_sample_scene
{
constexpr const char* kSceneName = "Social";
constexpr const char* kSignInObject = "SocialSignIn";
// The script's line, followed by "True" or "False", ", " and the error text (or "no error").
constexpr const char* kSignInLine = "SocialSignIn: signed in ";
} // namespace social_sample_scene

// The scene's objects, the root followed by its components; false with `error` when the script is missing.
bool MakeSocialSampleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                           std::string& error);
