/*
 * Runs the waiting logic once, in TriggeredHint, and lets four scripts fill in the trigger value,
 * the dialogs and the queued actions. Control goes from Enter through OnTrigger to OnReady, and
 * Pending carries the armed state between the last two. Exit clears that state, and End finishes
 * with the script's closing dialog. Dialogs are built anew at each use.
 */
#include "game/board/ui/HintScripts.h"

#include "game/meta/NumberUtil.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
constexpr int32_t kHintStyle = 3;

HintEntry* Entry(const char* key, int32_t style = 0)
{
    return Tarvik::New<HintEntry>(ScriptedHintBase::Text(key), style);
}

HintDialog* Dialog(HintEntry* entry)
{
    return Tarvik::New<HintDialog>()->With(entry);
}
} // namespace

// Both handlers are made once and kept, so Exit hands Unsubscribe the same ready handler that
// OnTrigger subscribed.
TriggeredHint::TriggeredHint(Tarvik::Object* owner)
    : ScriptedHintBase(owner), m_TriggerHandler(Tarvik::Action<ValueSignal*>::Create(this, &TriggeredHint::OnTrigger)),
      m_ReadyHandler(Tarvik::Action<>::Create(this, &TriggeredHint::OnReady))
{
}

void TriggeredHint::Enter()
{
    Bus->Subscribe<ValueSignal>(m_TriggerHandler);
}

void TriggeredHint::Exit()
{
    // Disarmed before the clean-up, so a ready signal that arrives during it shows nothing.
    Pending = false;
    CleanUp();
    Bus->Unsubscribe<HintReadySignal>(m_ReadyHandler);
}

void TriggeredHint::OnReady()
{
    // The handler stays subscribed after the dialog is shown, so Pending is what keeps later ready
    // signals from showing it again.
    if (!Pending)
        return;
    Show(FirstDialog());
    Pending = false;
}

void TriggeredHint::OnTrigger(ValueSignal* signal)
{
    if (signal == nullptr || signal->Value != TriggerValue())
        return;
    // Armed before the subscription, so the first ready signal already finds Pending set.
    Pending = true;
    QueueActions();
    Bus->Subscribe<HintReadySignal>(m_ReadyHandler);
}

int32_t HintScript114::TriggerValue()
{
    return NumberUtil::ConcatInts(1, 4);
}

HintDialog* HintScript114::FirstDialog()
{
    return Dialog(Entry("hint_114_intro", 0))->With(Entry("hint_114_board"));
}

void HintScript114::QueueActions()
{
    Queue(Tarvik::New<HintAction>(Bus, Dialog(Entry("hint_114_move", kHintStyle)), 3));
}

int32_t HintScript136::TriggerValue()
{
    return NumberUtil::ConcatInts(2, 1);
}

HintDialog* HintScript136::FirstDialog()
{
    return Dialog(Entry("hint_136_intro"));
}

void HintScript136::QueueActions()
{
    Queue(Tarvik::New<HintAction>(Bus, Dialog(Entry("hint_136_move", kHintStyle)), 3));
}

int32_t HintScript182::TriggerValue()
{
    return NumberUtil::ConcatInts(3, 17);
}

HintDialog* HintScript182::FirstDialog()
{
    return Dialog(Entry("hint_182_intro"));
}

void HintScript182::QueueActions()
{
    Queue(Tarvik::New<HintAction>(Bus, Dialog(Entry("hint_182_move", kHintStyle)), 4));
    // Here the dialog comes first and the bus last, the reverse of HintAction's order.
    Queue(Tarvik::New<HintFollowUpAction>(Dialog(Entry("hint_182_after")), 1, Bus));
}

HintDialog* HintScript107::FirstDialog()
{
    // One default-made entry, created without Entry, so no text key is involved.
    return Dialog(Tarvik::New<HintEntry>());
}

void HintScript107::QueueActions()
{
    Queue(Tarvik::New<HintAction>(
        Bus, Dialog(Entry("hint_107_first", kHintStyle))->With(Entry("hint_107_second", kHintStyle)), 4));
}

HintDialog* HintScript107::ClosingDialog()
{
    // Replaces the inherited closing dialog, which has no entry, with one that holds a single
    // default-made entry.
    return Dialog(Tarvik::New<HintEntry>());
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TriggeredHint, kGameImage, "Game", "TriggeredHint")
{
    r.Method("get_HintId", &TriggeredHint::HintId);
    r.Method("get_TriggerValue", &TriggeredHint::TriggerValue);
    r.Method("Enter", &TriggeredHint::Enter);
    r.Method("Exit", &TriggeredHint::Exit);
    r.Method("OnReady", &TriggeredHint::OnReady);
    r.Method("OnTrigger", &TriggeredHint::OnTrigger);
    r.Method("End", &TriggeredHint::End);
}
TARVIK_REGISTER(HintScript114, kGameImage, "Game", "HintScript114")
{
    r.Constructor<Tarvik::Object*>();
}
TARVIK_REGISTER(HintScript136, kGameImage, "Game", "HintScript136")
{
    r.Constructor<Tarvik::Object*>();
}
TARVIK_REGISTER(HintScript182, kGameImage, "Game", "HintScript182")
{
    r.Constructor<Tarvik::Object*>();
}
TARVIK_REGISTER(HintScript107, kGameImage, "Game", "HintScript107")
{
    r.Constructor<Tarvik::Object*>();
}
