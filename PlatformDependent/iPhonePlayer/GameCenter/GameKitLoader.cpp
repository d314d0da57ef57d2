/*
 * Loads the GameKit bundle once and answers class lookups from a table filled at that time.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"

#include "Platform/iOS/Bundle.h"
#include "Platform/iOS/GameKit/GameKitFramework.h"

#include <mutex>

namespace
{
// Indexed by GameKitClassID, so the order has to match the enum; a swapped pair would return the
// wrong class without an error.
const char* const kGameKitClassNames[kGameKitClassCount] = {
    "GKScore",       "GKAchievement", "GKAchievementDescription",
    "GKLeaderboard", "GKPlayer",      "GKGameCenterViewController",
    "GKLocalPlayer"};

std::once_flag s_GameKitLoaded;
// Written only inside the call_once. GameKitClass passes through it before reading, so the reads
// need no lock.
const ios::FrameworkClass* s_GameKitClasses[kGameKitClassCount] = {};
} // namespace

void LoadGameKit()
{
    std::call_once(s_GameKitLoaded,
                   []
                   {
                       ios::FrameworkBundle* bundle = ios::LoadFrameworkBundle(ios::kGameKitFrameworkPath);
                       if (bundle == nullptr)
                           return;
                       for (int i = 0; i < kGameKitClassCount; ++i)
                           s_GameKitClasses[i] = bundle->classNamed(kGameKitClassNames[i]);
                   });
}

const ios::FrameworkClass* GameKitClass(GameKitClassID id)
{
    LoadGameKit();
    return id >= 0 && id < kGameKitClassCount ? s_GameKitClasses[id] : nullptr;
}
