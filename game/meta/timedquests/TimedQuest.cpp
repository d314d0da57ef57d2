/*
 * Moves a saved quest through active, completed and claimed. The numbers live in the
 * TimedQuestState, so what is written there outlasts this object once the profile is saved. An
 * amount goes from AddProgress, or for level quests from OnLevelResult, into the state, then
 * through OnProgressChanged to CheckComplete, which decides between a plain save and completion.
 * Level quests need Subscribe first, since the bus signals are what turn their pending count into
 * progress.
 */
#include "game/meta/timedquests/TimedQuest.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
int32_t TimedQuest::get_Progress()
{
    return StateRef()->Progress;
}

int32_t TimedQuest::get_Target()
{
    return Tarvik::Ref<TimedQuestTemplate>(StateRef()->Template)->Target;
}

int32_t TimedQuest::get_QuestType()
{
    return Tarvik::Ref<TimedQuestTemplate>(StateRef()->Template)->Type;
}

int32_t TimedQuest::get_Status()
{
    return StateRef()->Status;
}

// The base has no handler of its own; the kinds call it before unsubscribing theirs.
void TimedQuest::Unsubscribe() {}

// With progress 8, target 10 and amount 5 the sum 13 is not below 10, so 10 is stored. With amount
// 1 it stores 9.
void TimedQuest::AddProgress(int32_t amount)
{
    if (get_Status() != TimedQuestState::kActive)
        return;
    const int32_t target = get_Target();
    TimedQuestState* state = StateRef();
    // Widened so that a large amount cannot wrap below the target.
    state->Progress = static_cast<int64_t>(state->Progress) + amount < target ? state->Progress + amount : target;
    OnProgressChanged();
}

// One save happens on either path: CheckComplete saves when it completes the quest, otherwise this
// method does. Handlers of Completed therefore run after the new status is saved.
void TimedQuest::OnProgressChanged()
{
    if (!CheckComplete())
    {
        Tarvik::Ref<PlayerProfile>(profile)->Save();
        return;
    }
    if (Tarvik::Action<TimedQuest*>* handlers = Completed)
        handlers->Invoke(this);
}

bool TimedQuest::CheckComplete()
{
    if (get_Progress() < get_Target())
        return false;
    // Refusing both finished statuses keeps Completed from being raised again when more progress
    // is reported at the target.
    const int32_t status = get_Status();
    if (status == TimedQuestState::kCompleted || status == TimedQuestState::kClaimed)
        return false;
    StateRef()->Status = TimedQuestState::kCompleted;
    Tarvik::Ref<PlayerProfile>(profile)->Save();
    return true;
}

void TimedQuest::Activate()
{
    TimedQuestState* state = StateRef();
    state->Status = TimedQuestState::kActive;
    // Progress is wiped here, so activating a quest that is already running loses its count.
    // TimedQuestBoard::Attach takes a flag for this reason.
    state->Progress = 0;
    Tarvik::Ref<PlayerProfile>(profile)->Save();
}

void TimedQuest::Claim()
{
    StateRef()->Status = TimedQuestState::kClaimed;
    Tarvik::Ref<PlayerProfile>(profile)->Save();
}

void LevelTimedQuest::Subscribe(Zorva::Kits::SignalBus* signalBus)
{
    TimedQuest::Subscribe(signalBus);
    // The delegates are made once and kept, because Unsubscribe has to hand the bus the same
    // objects that were subscribed.
    if (m_LevelResult == nullptr)
    {
        m_LevelResult = Tarvik::Action<LevelResultSignal*>::Create(this, &LevelTimedQuest::OnLevelResult);
        m_LevelStarted = Tarvik::Action<LevelStartedSignal*>::Create(this, &LevelTimedQuest::OnLevelStarted);
    }
    // The bus was stored by the base call above. Ref checks it here, so the next line can use it
    // directly.
    Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Subscribe<LevelResultSignal>(m_LevelResult);
    bus->Subscribe<LevelStartedSignal>(m_LevelStarted);
}

void LevelTimedQuest::Unsubscribe()
{
    TimedQuest::Unsubscribe();
    if (bus == nullptr || m_LevelResult == nullptr)
        return;
    bus->Unsubscribe<LevelResultSignal>(m_LevelResult);
    bus->Unsubscribe<LevelStartedSignal>(m_LevelStarted);
}

void LevelTimedQuest::AddProgress(int32_t amount)
{
    // The sum is not capped here; the cap at the target is applied when the level is won.
    if (get_Status() == TimedQuestState::kActive)
        pending += amount;
}

void LevelTimedQuest::OnLevelResult(LevelResultSignal* signal)
{
    // Leaving before pending is touched means a lost level's count stays until OnLevelStarted
    // clears it.
    if (!Tarvik::Ref<LevelResultSignal>(signal)->Won)
        return;
    const int32_t target = get_Target();
    TimedQuestState* state = StateRef();
    // Progress 7 with 5 pending and target 10 becomes 10. The status is not tested; with nothing
    // pending and progress within the target, the value stays as it is.
    state->Progress = static_cast<int64_t>(state->Progress) + pending < target ? state->Progress + pending : target;
    // Cleared before the handlers run, so a second result without a new level books nothing twice.
    pending = 0;
    OnProgressChanged();
}

void LevelTimedQuest::OnLevelStarted(LevelStartedSignal*)
{
    pending = 0;
}
} // namespace Game

using namespace Game;

// Pointers to virtual members dispatch to the override, so AddProgress registered here reaches
// LevelTimedQuest's version as well, and the derived type registers only what it adds.
TARVIK_REGISTER(TimedQuest, kGameImage, "Game", "TimedQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("profile", &TimedQuest::profile);
    r.Field("bus", &TimedQuest::bus);
    r.Field("State", &TimedQuest::State);
    r.Field("Category", &TimedQuest::Category);
    r.Field("Tag", &TimedQuest::Tag);
    r.Field("Completed", &TimedQuest::Completed);
    r.Method("get_State", &TimedQuest::get_State);
    r.Method("get_Category", &TimedQuest::get_Category);
    r.Method("get_SecondaryCode", &TimedQuest::get_SecondaryCode);
    r.Method("get_Progress", &TimedQuest::get_Progress);
    r.Method("get_Target", &TimedQuest::get_Target);
    r.Method("get_QuestType", &TimedQuest::get_QuestType);
    r.Method("get_Status", &TimedQuest::get_Status);
    r.Method("get_KindCode", &TimedQuest::get_KindCode);
    r.Method("get_Tag", &TimedQuest::get_Tag);
    r.Method("set_Tag", &TimedQuest::set_Tag);
    r.Method("add_Completed", &TimedQuest::add_Completed);
    r.Method("remove_Completed", &TimedQuest::remove_Completed);
    r.Method("Subscribe", &TimedQuest::Subscribe);
    r.Method("AddProgress", &TimedQuest::AddProgress);
    r.Method("Activate", &TimedQuest::Activate);
    r.Method("Claim", &TimedQuest::Claim);
    r.Method("Unsubscribe", &TimedQuest::Unsubscribe);
    r.Method("CheckComplete", &TimedQuest::CheckComplete);
}
TARVIK_REGISTER(LevelTimedQuest, kGameImage, "Game", "LevelTimedQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("pending", &LevelTimedQuest::pending);
    r.Method("OnLevelResult", &LevelTimedQuest::OnLevelResult);
    r.Method("OnLevelStarted", &LevelTimedQuest::OnLevelStarted);
}
