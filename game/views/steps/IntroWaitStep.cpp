/*
 * Parks a level's opening on a counted gate: Enter takes a hold, Run fires the ready signal and
 * awaits the gate's notifier, and OnIntroAnswer gives the hold back. BeginLevel puts in a new gate
 * and subscribes again, while CleanUp ends the subscription and frees a wait still pending.
 */
#include "game/views/steps/IntroWaitStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

IntroWaitStep::IntroWaitStep(LevelData* context, Tarvik::Object* levelSource)
{
    // Kept in a field because BeginLevel and CleanUp hand this same action to the bus.
    m_Answer = Tarvik::Action<IntroAnswerSignal*>::Create(this, &IntroWaitStep::OnIntroAnswer);
    SignalBus->Subscribe<IntroAnswerSignal>(m_Answer);
    Context = context;
    LevelSource = levelSource;
}

void IntroWaitStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // A new counter, so holds left on the previous level's gate do not carry over.
    Gate = Tarvik::New<LockCounter>();
    SignalBus->Subscribe<IntroAnswerSignal>(m_Answer);
    Context = board;
    LevelSource = nullptr;
}

void IntroWaitStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<IntroAnswerSignal>(m_Answer);
    // A level torn down before its intro was answered goes on to its next wait, where it stops.
    if (Gate->count > 0)
    {
        // Whatever the count, the single Release below is then the last one: at 2, it would
        // otherwise leave a hold.
        Gate->count = 1;
        Gate->Release();
    }
}

Tarvik::Task* IntroWaitStep::Enter()
{
    // Taken before Run starts, so an early answer finds a hold to release.
    Gate->Acquire();
    return BoardStep::Enter();
}

Tarvik::Task* IntroWaitStep::Execute()
{
    return Run();
}

Tarvik::Async<> IntroWaitStep::Run()
{
    auto* ready = Tarvik::New<BoardReadySignal>();
    ready->Board = Context;
    SignalBus->Fire(ready);
    co_await Gate->get_Notifier();
}

void IntroWaitStep::OnIntroAnswer(IntroAnswerSignal* signal)
{
    static Tarvik::String* const s_AnswerSound = Tarvik::String::New(kAnswerSound);
    GameAudioManager::PlaySound(s_AnswerSound, 0, 1.0f);
    Gate->Release();
    // The boosters taken into the level are the profile's equipped ones.
    ClientState::get_Instance()->OnLevelStarted(Tarvik::Ref<IntroAnswerSignal>(signal)->Level,
                                                GameServices::get_Profile()->GetEquippedBoosters());
}

TARVIK_REGISTER(IntroWaitStep, kGameImage, "Game", "IntroWaitStep")
{
    r.Field("Gate", &IntroWaitStep::Gate);
    r.Field("Context", &IntroWaitStep::Context);
    r.Field("LevelSource", &IntroWaitStep::LevelSource);
    r.Field("answer", &IntroWaitStep::m_Answer);
    r.Method("Enter", &IntroWaitStep::Enter);
    r.Method("Execute", &IntroWaitStep::Execute);
}
