#pragma once
// ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard: one leaderboard load, holding the bridge's request
// handle and the leaderboard it fills. The bridge calls "SetScores", "SetLocalScore", "SetMaxRange" and
// "SetTitle" on it by name before the load's callback; the handle is released by Dispose or the finaliser.

#include "ScriptAPI/GameCenter/GcRecordData.h"
#include "ScriptAPI/GameCenter/ISocialProvider.h"

#include "Tarvik/Object.h"

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard final : public Tarvik::Object
{
    TARVIK_CLASS(GcLeaderboard, Tarvik::Object)

public:
    explicit GcLeaderboard(SocialLeaderboard* board);
    void Finalize() override;

    // The board is the one this load fills.
    bool Serves(ISocialLeaderboard* board);
    // Each passes its converted value on to the board; nothing without a board.
    void SetScores(Tarvik::Array<GcScoreData>* records);
    void SetLocalScore(GcScoreData record);
    // The bridge hands the maximum over boxed.
    void SetMaxRange(Tarvik::Object* boxedMaxRange);
    void SetTitle(Tarvik::String* title);

    void StartLoad(Tarvik::String* id, RankRange range, Tarvik::Array<Tarvik::String*>* userIDs, int32_t userScope,
                   int32_t timeScope, SocialResultCallback* callback);
    bool IsLoading();
    void Dispose();

    void* m_NativeLeaderboard = nullptr;
    SocialLeaderboard* m_GenericLeaderboard = nullptr;
};
} // namespace ZorvaEngine::SocialPlatforms::GameCenter
