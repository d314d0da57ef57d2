#pragma once
// Headless stand-ins for what answers the board between moves: the screens that answer the level's intro,
// the turn offer, the out-of-turns notice and the level's result, and an audio output that records the
// sounds played. Each answers on the project's signal bus while it lives; an answer with a delay comes that
// many milliseconds later on the task clock.

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvik
{
class DelegateBase;
}

namespace gametest
{
class TurnFlowResponders
{
public:
    TurnFlowResponders();
    ~TurnFlowResponders();
    TurnFlowResponders(const TurnFlowResponders&) = delete;
    TurnFlowResponders& operator=(const TurnFlowResponders&) = delete;

    // The intro: answered with this level number, or left unanswered.
    bool AnswerIntro = true;
    int32_t IntroLevel = 1;
    // The turn offer: a grant of that many turns before the reply; 0 declines.
    int32_t GrantTurns = 0;
    // The out-of-turns notice is released; the level's result is followed by the level finished.
    bool ReleaseOutOfTurns = true;
    bool FinishLevel = true;
    int32_t FinishDelayMs = 0;

    // Walkers at exits: the views let them out, or refuse (which ends the level's turns).
    bool AcceptWalkers = true;
    // What the responders saw and did, in order: "Ready", "Offer <level> <price> <taken>", "OutOfTurns",
    // "Result <won>", "Finished", "Walkers <at exits>".
    std::vector<std::string> Log;

private:
    std::vector<Tarvik::DelegateBase*> m_Handlers;
};

// Collects what the game plays as "name mode volume" lines while it lives.
class RecordingAudio
{
public:
    RecordingAudio();
    ~RecordingAudio();
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;

    std::vector<std::string> Played;
};
} // namespace gametest
