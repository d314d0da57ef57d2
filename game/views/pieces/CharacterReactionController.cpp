/*
 * Turns bus signals and the HUD's second action into integer codes and lets one coroutine at a
 * time choose the animation to play. QueueReaction puts a code into pending, and TryPlay starts
 * PlayRoutine unless one is already scheduled; at the end of the frame that routine plays the
 * lowest code and drops the others. The animation's completion returns through
 * OnAnimationComplete, which queues the rest code and so starts the cycle again. Codes that arrive
 * while an animation runs stay in pending until it completes. Nothing is queued before Attach or
 * after Detach, because hud is then null.
 */
#include "game/views/pieces/CharacterReactionController.h"

#include "game/board/config/GameSignals.h"
#include "game/ui/battle/BattleHud.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>

namespace Game
{
namespace
{
// Table of the reactions: what each listened signal class queues. Plain ones queue a fixed code; the rest
// read their payload.
enum class Payload
{
    None,
    Kind,       // kind 1: 12, kind 7: 0
    GameNumber, // below 4: 12, otherwise 11
    BoardState, // 3: 3
    TwoFlags,   // both false: 1
};

struct Reaction
{
    // A function rather than the type itself, so the class is looked up when SignalTypes first
    // runs and not while the table is being initialised.
    Tarvik::SystemType* (*type)();
    Payload payload;
    // Read for Payload::None only; the other rows leave it at 0 and React works out their code.
    int32_t code;
};

// A row's position ties it to SignalTypes and React. Lower codes have priority:
// GroupFormedSignal's 0 beats UnitHitSignal's 6 when both are queued in one frame, and
// LevelFinishedSignal's 10 loses to either.
const Reaction kReactions[] = {
    {&Tarvik::TypeOf<GroupFormedSignal>, Payload::None, 0},
    {&Tarvik::TypeOf<UnitHitSignal>, Payload::None, 6},
    {&Tarvik::TypeOf<BoosterChosenSignal>, Payload::None, 4},
    {&Tarvik::TypeOf<BoosterSignal>, Payload::None, 4},
    {&Tarvik::TypeOf<BonusBoxSignal>, Payload::None, 4},
    {&Tarvik::TypeOf<ItemRefSignal>, Payload::None, 4},
    {&Tarvik::TypeOf<ElementSignal>, Payload::None, 2},
    {&Tarvik::TypeOf<LevelFinishedSignal>, Payload::None, 10},
    {&Tarvik::TypeOf<HintReadySignal>, Payload::None, 7},
    {&Tarvik::TypeOf<BoardNoticeSignal>, Payload::None, 5},
    {&Tarvik::TypeOf<OverlayDestroyedSignal>, Payload::Kind, 0},
    {&Tarvik::TypeOf<CountSignal>, Payload::GameNumber, 0},
    {&Tarvik::TypeOf<BoardStateSignal>, Payload::BoardState, 0},
    {&Tarvik::TypeOf<AttackOutcomeSignal>, Payload::TwoFlags, 0},
};

// The bus hands the delegate back as its base class. The cast is unchecked, so this function may
// be paired only with delegates that take a Tarvik::Object*, as m_OnSignal does.
void InvokeObjectHandler(Tarvik::DelegateBase* handler, Tarvik::Object* signal)
{
    static_cast<Tarvik::Action<Tarvik::Object*>*>(handler)->Invoke(signal);
}
} // namespace

CharacterReactionController::CharacterReactionController(Zorva::Kits::SignalBus* bus)
    : signalBus(bus), pending(Tarvik::New<Tarvik::List<int32_t>>(5)),
      endOfFrame(Tarvik::New<ZorvaEngine::WaitForEndOfFrame>()),
      idleWait(Tarvik::New<ZorvaEngine::WaitForSeconds>(kIdleSeconds))
{
    BuildHandlerTable();
}

const std::vector<Tarvik::SystemType*>& CharacterReactionController::SignalTypes()
{
    // Built once, on first use. OnSignal uses a position in this list as an index into kReactions,
    // so rows must be neither skipped nor reordered here.
    static const std::vector<Tarvik::SystemType*> types = []
    {
        std::vector<Tarvik::SystemType*> list;
        for (const Reaction& reaction : kReactions)
            list.push_back(reaction.type());
        return list;
    }();
    return types;
}

// Both delegates are made once and kept, so that Detach removes the same objects that Attach
// registered.
void CharacterReactionController::BuildHandlerTable()
{
    m_OnSignal = Tarvik::Action<Tarvik::Object*>::Create(this, &CharacterReactionController::OnSignal);
    m_OnSecond = Tarvik::Action<>::Create(this, &CharacterReactionController::OnHudSecondAction);
}

// The HUD is stored first because QueueReaction ignores codes without one. The closing rest code
// starts the first animation and, being kRest, leaves the idle countdown started just before it
// running. An earlier HUD is not released here, so Detach has to come before a second Attach.
void CharacterReactionController::Attach(BattleHud* window)
{
    hud = window;
    Tarvik::Ref<BattleHud> h(hud);
    Tarvik::AddHandler(h->secondAction, m_OnSecond);
    SubscribeAll();
    idleRoutine = h->StartCoroutine(static_cast<Tarvik::IEnumerator*>(IdleRoutine()));
    QueueReaction(kRest);
}

void CharacterReactionController::Detach()
{
    // A second Detach, or one without an Attach, does nothing.
    if (hud == nullptr)
        return;
    Tarvik::RemoveHandler(hud->secondAction, m_OnSecond);
    isPlaying = false;
    UnsubscribeAll();
    // The HUD outlives its level and a retry attaches a new controller to it: this one's routines and the
    // completions of what it played must not go on animating the character.
    if (ZorvaEngine::Object::op_Implicit(hud))
    {
        if (playRoutine != nullptr)
            hud->StopCoroutine(playRoutine);
        if (idleRoutine != nullptr)
            hud->StopCoroutine(idleRoutine);
    }
    playRoutine = idleRoutine = nullptr;
    pending->Clear();
    hud = nullptr;
}

void CharacterReactionController::SubscribeAll()
{
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    for (Tarvik::SystemType* type : SignalTypes())
        bus->Subscribe(type, m_OnSignal, &InvokeObjectHandler);
}

void CharacterReactionController::UnsubscribeAll()
{
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    for (Tarvik::SystemType* type : SignalTypes())
        bus->Unsubscribe(type, m_OnSignal);
}

void CharacterReactionController::QueueReaction(int32_t code)
{
    if (hud == nullptr)
        return;
    pending->Add(code);
    // Rest must not restart the idle countdown: it is queued after each completed animation, so
    // the five seconds could otherwise be put off again and again.
    TryPlay(code != kRest);
}

void CharacterReactionController::TryPlay(bool restartIdle)
{
    // The scheduled routine has not read pending yet, so it will also see the code just added.
    // With 6 and then 4 queued in one frame, the second call returns here and 4 is played.
    if (playRoutine != nullptr)
        return;
    Tarvik::Ref<BattleHud> h(hud);
    if (restartIdle && idleRoutine != nullptr)
    {
        h->StopCoroutine(idleRoutine);
        // The null tells OnAnimationComplete to start a fresh countdown, so the idle time counts
        // from the end of the reaction.
        idleRoutine = nullptr;
    }
    playRoutine = h->StartCoroutine(static_cast<Tarvik::IEnumerator*>(PlayRoutine()));
}

// Several codes share an animation yet keep their own priority: 0, 3 and 4 all give index 0. Idle
// (13) gives 2, the second action (14) gives 8, and a code outside 0 to 15 falls back to 3, the
// index of rest.
int32_t CharacterReactionController::AnimationIndexFor(int32_t code)
{
    static constexpr int32_t kIndex[] = {0, 4, 6, 0, 0, 1, 1, 1, 6, 5, 7, 7, 1, 2, 8, 3};
    return code >= 0 && code < int32_t(std::size(kIndex)) ? kIndex[code] : 3;
}

void CharacterReactionController::OnAnimationComplete()
{
    // A completion that arrives after Detach ends here.
    if (hud == nullptr)
        return;
    // Cleared before queuing, since PlayRoutine gives up while it is set. Codes kept during the
    // animation now compete with rest, and as rest is the highest code it plays only when nothing
    // else waits.
    isPlaying = false;
    QueueReaction(kRest);
    if (idleRoutine == nullptr)
        idleRoutine = Tarvik::Ref<BattleHud>(hud)->StartCoroutine(static_cast<Tarvik::IEnumerator*>(IdleRoutine()));
}

void CharacterReactionController::OnHudSecondAction()
{
    // Code 14 is above every code but rest, so a signal's reaction or the idle one wins over it in
    // the same frame.
    QueueReaction(kSecondAction);
}

void CharacterReactionController::OnSignal(Tarvik::Object* signal)
{
    if (signal == nullptr)
        return;
    const std::vector<Tarvik::SystemType*>& types = SignalTypes();
    // Matches the exact class; a signal of a class derived from a listed one finds no row and is
    // ignored.
    const auto found = std::find(types.begin(), types.end(), signal->GetClass()->GetSystemType());
    if (found != types.end())
        React(size_t(found - types.begin()), signal);
}

// The index must come from SignalTypes and belong to this signal's class, because the casts below
// rely on the row and do not check the object.
void CharacterReactionController::React(size_t type, Tarvik::Object* signal)
{
    const Reaction& reaction = kReactions[type];
    switch (reaction.payload)
    {
    case Payload::None:
        QueueReaction(reaction.code);
        break;
    case Payload::Kind:
    {
        const int32_t kind = static_cast<OverlayDestroyedSignal*>(signal)->Kind;
        if (kind == 1)
            QueueReaction(12);
        else if (kind == 7)
            QueueReaction(0);
        // Other kinds cause no reaction.
        break;
    }
    case Payload::GameNumber:
        QueueReaction(static_cast<CountSignal*>(signal)->Count < 4 ? 12 : 11);
        break;
    case Payload::BoardState:
        if (static_cast<BoardStateSignal*>(signal)->State == 3)
            QueueReaction(3);
        break;
    case Payload::TwoFlags:
    {
        auto* outcome = static_cast<AttackOutcomeSignal*>(signal);
        if (!outcome->First && !outcome->Second)
            QueueReaction(1);
        break;
    }
    }
}

Tarvik::Enumerator CharacterReactionController::PlayRoutine()
{
    // Waiting first lets the other signals of the frame add their codes before one is chosen.
    co_yield endOfFrame;
    // An animation is still running: leave pending as it is and free the slot, so that the
    // completion can schedule a new routine.
    if (isPlaying)
    {
        playRoutine = nullptr;
        co_return;
    }
    isPlaying = true;
    // The list has at least one entry here, because QueueReaction adds its code before TryPlay
    // starts the routine.
    int32_t code = (*pending)[0];
    if (pending->Count() >= 2)
        for (int32_t i = 1; i < pending->Count(); ++i)
            code = std::min(code, (*pending)[i]);
    Tarvik::Ref<BattleHud>(hud)->PlayCharacterAnimation(
        AnimationIndexFor(code), Tarvik::Action<>::Create(this, &CharacterReactionController::OnAnimationComplete));
    // Codes that lost are dropped rather than played later.
    pending->Clear();
    playRoutine = nullptr;
}

Tarvik::Enumerator CharacterReactionController::IdleRoutine()
{
    co_yield idleWait;
    // Queued as the last step, because TryPlay may stop this very routine and clear idleRoutine.
    QueueReaction(kIdle);
}
} // namespace Game

// Each row pairs a name with a member pointer, so renaming a C++ member does not by itself change
// the registered name.
TARVIK_REGISTER(Game::CharacterReactionController, Game::kGameImage, "Game", "CharacterReactionController")
{
    using Game::CharacterReactionController;
    r.Constructor<Zorva::Kits::SignalBus*>();
    r.Field("signalBus", &CharacterReactionController::signalBus);
    r.Field("hud", &CharacterReactionController::hud);
    r.Field("isPlaying", &CharacterReactionController::isPlaying);
    r.Field("pending", &CharacterReactionController::pending);
    r.Field("endOfFrame", &CharacterReactionController::endOfFrame);
    r.Field("idleWait", &CharacterReactionController::idleWait);
    r.Field("playRoutine", &CharacterReactionController::playRoutine);
    r.Field("idleRoutine", &CharacterReactionController::idleRoutine);
    r.Method("Attach", &CharacterReactionController::Attach);
    r.Method("Detach", &CharacterReactionController::Detach);
    r.Method("QueueReaction", &CharacterReactionController::QueueReaction);
    r.Method("TryPlay", &CharacterReactionController::TryPlay);
    r.Method("AnimationIndexFor", &CharacterReactionController::AnimationIndexFor);
    r.Method("OnAnimationComplete", &CharacterReactionController::OnAnimationComplete);
    r.Method("OnSignal", &CharacterReactionController::OnSignal);
    r.Method("OnHudSecondAction", &CharacterReactionController::OnHudSecondAction);
    r.Method("PlayRoutine", &CharacterReactionController::PlayRoutine);
    r.Method("IdleRoutine", &CharacterReactionController::IdleRoutine);
}
