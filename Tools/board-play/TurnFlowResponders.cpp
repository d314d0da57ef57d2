/*
 * Stands in for the game's screens on the project's signal bus and keeps a text log of what came
 * in. The constructor subscribes one handler per signal type; each logs first, and those that owe
 * a reply then fire it on the same bus as the public fields allow. The destructor takes the
 * handlers off again. A second type hooks the audio output and turns sounds into text lines.
 */
#include "Tools/board-play/TurnFlowResponders.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Task.h"

#include <sstream>

namespace gametest
{
namespace
{
using namespace Game;

Zorva::Kits::SignalBus* Bus()
{
    return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
}

// Holds the signal but not the responder that asked for it. With 0 or fewer milliseconds there is
// no wait.
Tarvik::Async<> FireLater(int32_t milliseconds, Tarvik::Object* signal)
{
    if (milliseconds > 0)
        co_await Tarvik::Task::Delay(milliseconds);
    Bus()->Fire(signal);
}
} // namespace

// The handlers capture this object and read its fields when a signal arrives, so a field changed
// after construction counts from the next signal on.
TurnFlowResponders::TurnFlowResponders()
{
    auto* ready = Tarvik::Action<BoardReadySignal*>::FromLambda(
        [this](BoardReadySignal*)
        {
            Log.push_back("Ready");
            if (!AnswerIntro)
                return;
            auto* answer = Tarvik::New<IntroAnswerSignal>();
            answer->Level = IntroLevel;
            Bus()->Fire(answer);
        });
    auto* offer = Tarvik::Action<TurnOfferSignal*>::FromLambda(
        [this](TurnOfferSignal* s)
        {
            Log.push_back("Offer " + std::to_string(s->LevelId) + " " + std::to_string(s->Price) + " " +
                          std::to_string(s->OffersTaken));
            // The grant has to go out before the reply, which is fired either way: with GrantTurns
            // 5 the bus carries the grant of 5, then the reply; with 0 or less, the reply alone.
            if (GrantTurns > 0)
            {
                auto* grant = Tarvik::New<TurnsGrantedSignal>();
                grant->Turns = GrantTurns;
                grant->CountsAsOffer = true;
                Bus()->Fire(grant);
            }
            Bus()->Fire(Tarvik::New<TurnOfferReplySignal>());
        });
    auto* outOfTurns = Tarvik::Action<OutOfTurnsSignal*>::FromLambda(
        [this](OutOfTurnsSignal*)
        {
            Log.push_back("OutOfTurns");
            if (ReleaseOutOfTurns)
                Bus()->Fire(Tarvik::New<ScreenNoticeSignal>());
        });
    auto* result = Tarvik::Action<LevelResultSignal*>::FromLambda(
        [this](LevelResultSignal* s)
        {
            Log.push_back(std::string("Result ") + (s->Won ? "won" : "lost"));
            if (FinishLevel)
                FireLater(FinishDelayMs, Tarvik::New<LevelFinishedSignal>(0, 0, s->Won));
        });
    auto* finished =
        Tarvik::Action<LevelFinishedSignal*>::FromLambda([this](LevelFinishedSignal*) { Log.push_back("Finished"); });
    auto* walkers = Tarvik::Action<WalkerSignal*>::FromLambda(
        [this](WalkerSignal* s)
        {
            Log.push_back("Walkers " + std::to_string(s->ExitCount));
            Bus()->Fire(Tarvik::New<ViewReplySignal>(true, AcceptWalkers));
        });
    Zorva::Kits::SignalBus* bus = Bus();
    bus->Subscribe<BoardReadySignal>(ready);
    bus->Subscribe<TurnOfferSignal>(offer);
    bus->Subscribe<OutOfTurnsSignal>(outOfTurns);
    bus->Subscribe<LevelResultSignal>(result);
    bus->Subscribe<LevelFinishedSignal>(finished);
    bus->Subscribe<WalkerSignal>(walkers);
    // The destructor picks these by position, 0 for ready up to 5 for walkers, so both lists must
    // keep the same order.
    m_Handlers = {ready, offer, outOfTurns, result, finished, walkers};
}

TurnFlowResponders::~TurnFlowResponders()
{
    Zorva::Kits::SignalBus* bus = Bus();
    bus->Unsubscribe<BoardReadySignal>(m_Handlers[0]);
    bus->Unsubscribe<TurnOfferSignal>(m_Handlers[1]);
    bus->Unsubscribe<OutOfTurnsSignal>(m_Handlers[2]);
    bus->Unsubscribe<LevelResultSignal>(m_Handlers[3]);
    bus->Unsubscribe<LevelFinishedSignal>(m_Handlers[4]);
    bus->Unsubscribe<WalkerSignal>(m_Handlers[5]);
}

RecordingAudio::RecordingAudio()
{
    GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
        [this](Tarvik::String* name, int32_t mode, float volume)
        {
            std::ostringstream line;
            line << name->ToUtf8() << " " << mode << " " << volume;
            Played.push_back(line.str());
        });
}

RecordingAudio::~RecordingAudio()
{
    // The lambda must not outlive the object it captures. The slot is cleared, not given back to
    // an action set earlier.
    GameAudioManager::Output = nullptr;
}
} // namespace gametest
