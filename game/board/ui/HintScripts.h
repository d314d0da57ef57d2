#pragma once
// The mentor's hints that wait for a value on the signal bus (most of them a level identifier): on that
// value a hint queues its actions and arms its first dialog, which it shows on the next hint-ready signal.
// The kinds differ only in their constants and the dialogs they compose.

#include "game/board/config/GameSignals.h"
#include "game/meta/ScriptedHintBase.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class TriggeredHint : public ScriptedHintBase
{
    TARVIK_CLASS(TriggeredHint, ScriptedHintBase)

public:
    explicit TriggeredHint(Tarvik::Object* owner);

    virtual int32_t HintId() = 0;
    virtual int32_t TriggerValue() = 0;

    // Starts waiting for the trigger.
    void Enter();
    // Disarms the hint, drops its actions and stops waiting for the hint-ready signal.
    void Exit();
    // Shows the first dialog when armed, then disarms.
    void OnReady();
    void OnTrigger(ValueSignal* signal);
    void End() { Finish(ClosingDialog()); }

protected:
    virtual HintDialog* FirstDialog() = 0;
    // Queues the actions the trigger starts.
    virtual void QueueActions() = 0;
    virtual HintDialog* ClosingDialog() { return Tarvik::New<HintDialog>(); }

private:
    Tarvik::Action<ValueSignal*>* m_TriggerHandler = nullptr;
    Tarvik::Action<>* m_ReadyHandler = nullptr;
};

class HintScript114 final : public TriggeredHint
{
    TARVIK_CLASS(HintScript114, TriggeredHint)

public:
    int32_t HintId() override { return 114; }
    int32_t TriggerValue() override;

protected:
    HintDialog* FirstDialog() override;
    void QueueActions() override;
};

class HintScript136 final : public TriggeredHint
{
    TARVIK_CLASS(HintScript136, TriggeredHint)

public:
    int32_t HintId() override { return 136; }
    int32_t TriggerValue() override;

protected:
    HintDialog* FirstDialog() override;
    void QueueActions() override;
};

class HintScript182 final : public TriggeredHint
{
    TARVIK_CLASS(HintScript182, TriggeredHint)

public:
    int32_t HintId() override { return 182; }
    int32_t TriggerValue() override;

protected:
    HintDialog* FirstDialog() override;
    void QueueActions() override;
};

class HintScript107 final : public TriggeredHint
{
    TARVIK_CLASS(HintScript107, TriggeredHint)

public:
    int32_t HintId() override { return 107; }
    int32_t TriggerValue() override { return 7; }

protected:
    HintDialog* FirstDialog() override;
    void QueueActions() override;
    HintDialog* ClosingDialog() override;
};
} // namespace Game
