/*
 * Declares which script classes and methods of one assembly the native side resolves, as a single
 * macro list that a struct then turns into a table. The list holds only names, while the struct
 * supplies the assembly they are looked up in. Both the table's fields and its lookup names come
 * from the same rows, so adding or removing an entry is a change to one row and the two cannot
 * drift apart.
 */
#pragma once
// The table of the Game Center module ("ZorvaEngine.GameCenterModule.dll"). The shell's Game Center bridge makes
// arrays of the achievement and score records and calls the platform's callbacks by name; the method entries are
// looked up but not read.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// Each row starts with the identifier of its table field, so identifiers must be unique, while the
// strings are the names searched for on the script side. The compiler cannot check those strings:
// a renamed script method still builds here and shows only as a failed lookup. A METHOD row names
// its class again and carries no parameter list, so it does not pin a signature. Every row but the
// last must end in a backslash with nothing after it, and a line comment between rows would
// swallow the rest of the list.
#define ZORVA_GAME_CENTER_SCRIPTING_CLASSES(CLASS, METHOD)                                                             \
    CLASS(gameCenterPlatform, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")                    \
    METHOD(gameCenterPlatform_AchievementCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "AchievementCallbackWrapper")                                                                               \
    METHOD(gameCenterPlatform_AuthenticateCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "AuthenticateCallbackWrapper")                                                                              \
    METHOD(gameCenterPlatform_ClearAchievementDescriptions, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "ClearAchievementDescriptions")                                                                             \
    METHOD(gameCenterPlatform_ClearFriends, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",      \
           "ClearFriends")                                                                                             \
    METHOD(gameCenterPlatform_ClearUsers, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",        \
           "ClearUsers")                                                                                               \
    METHOD(gameCenterPlatform_LeaderboardCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "LeaderboardCallbackWrapper")                                                                               \
    METHOD(gameCenterPlatform_PopulateLocalUser, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", \
           "PopulateLocalUser")                                                                                        \
    METHOD(gameCenterPlatform_ProgressCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "ProgressCallbackWrapper")                                                                                  \
    METHOD(gameCenterPlatform_SafeSetUserImage, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",  \
           "SafeSetUserImage")                                                                                         \
    METHOD(gameCenterPlatform_ScoreCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "ScoreCallbackWrapper")                                                                                     \
    METHOD(gameCenterPlatform_ScoreLoaderCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "ScoreLoaderCallbackWrapper")                                                                               \
    METHOD(gameCenterPlatform_SetAchievementDescription, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "SetAchievementDescription")                                                                                \
    METHOD(gameCenterPlatform_SetAchievementDescriptionImage, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "SetAchievementDescriptionImage")                                                                           \
    METHOD(gameCenterPlatform_SetFriendImage, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",    \
           "SetFriendImage")                                                                                           \
    METHOD(gameCenterPlatform_SetFriends, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",        \
           "SetFriends")                                                                                               \
    METHOD(gameCenterPlatform_SetUser, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",           \
           "SetUser")                                                                                                  \
    METHOD(gameCenterPlatform_SetUserImage, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",      \
           "SetUserImage")                                                                                             \
    METHOD(gameCenterPlatform_TriggerAchievementDescriptionCallback, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "TriggerAchievementDescriptionCallback")                                                                    \
    METHOD(gameCenterPlatform_TriggerFriendsCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "TriggerFriendsCallbackWrapper")                                                                            \
    METHOD(gameCenterPlatform_TriggerResetAchievementCallback, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "TriggerResetAchievementCallback")                                                                          \
    METHOD(gameCenterPlatform_TriggerUsersCallbackWrapper, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",\
           "TriggerUsersCallbackWrapper")                                                                              \
    CLASS(gcAchievementData, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData")                      \
    CLASS(gcAchievementDescriptionData, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")\
    CLASS(gcScoreData, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GcScoreData")                                  \
    CLASS(gcUserProfileData, true, "ZorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData")

// The struct passes itself to its base as the template argument, which gives this module a base
// type of its own, so static data in the base is not shared with the tables of other modules. The
// struct is still incomplete when the base is instantiated, so the base can use its members inside
// function bodies but not in its own class-level declarations. As a struct its members are public
// by default, which lets callers read an entry directly as a field.
struct GameCenterScriptingClasses : ModuleScriptingClasses<GameCenterScriptingClasses>
{
    // The list is passed by its bare name, without parentheses, so it is not expanded at this
    // point and the table macro can apply it with whatever CLASS and METHOD it needs. The assembly
    // name, extension included, is given once for the whole table. Rows have no place for another
    // assembly, so a class that lives elsewhere belongs in a different table. A row such as
    // gameCenterPlatform_SetUser is looked up as method SetUser of GameCenterPlatform in this
    // assembly.
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_GAME_CENTER_SCRIPTING_CLASSES, "ZorvaEngine.GameCenterModule.dll",
                                 "artifacts/iOS/codegenerator/GameCenterScriptingClasses")
};
