#pragma once
// GameKit is not linked: its bundle is loaded at run time and its classes looked up by name, so a device or
// build without it reports Game Center as not supported instead of failing. The load is tried once per
// process, whether it succeeds or not; a class that is not found stays absent, and messages to it do nothing.

namespace ios
{
class FrameworkClass;
}

enum GameKitClassID
{
    kGKScore,
    kGKAchievement,
    kGKAchievementDescription,
    kGKLeaderboard,
    kGKPlayer,
    kGKGameCenterViewController,
    kGKLocalPlayer,
    kGameKitClassCount
};

// Loads "/System/Library/Frameworks/GameKit.framework" and looks the seven classes up; once. Any thread.
void LoadGameKit();
// The class, after running the load when it has not run; null when absent.
const ios::FrameworkClass* GameKitClass(GameKitClassID id);
