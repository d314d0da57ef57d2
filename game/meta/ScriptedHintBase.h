#pragma once
// The base of the mentor's scripted hints: short sequences of localised messages shown at fixed points of
// the game. The base keeps the signal bus, the pending flag, the queue of hint actions and every dialog it
// was asked to show or to finish with; the quest logic presents them.

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// One message: its text, an optional value and a style number.
class HintEntry final : public Tarvik::Object
{
    TARVIK_CLASS(HintEntry, Tarvik::Object)

public:
    HintEntry() = default;
    HintEntry(Tarvik::String* text, int32_t style) : Text(text), Style(style) {}
    HintEntry(Tarvik::String* text, int32_t value, int32_t style)
        : Text(text), HasValue(true), Value(value), Style(style)
    {
    }

    Tarvik::String* Text = nullptr;
    bool HasValue = false;
    int32_t Value = 0;
    int32_t Style = 0;
};

class HintDialog final : public Tarvik::Object
{
    TARVIK_CLASS(HintDialog, Tarvik::Object)

public:
    HintDialog() : Entries(Tarvik::New<Tarvik::List<HintEntry*>>()) {}
    HintDialog* With(HintEntry* entry)
    {
        Entries->Add(entry);
        return this;
    }

    Tarvik::List<HintEntry*>* Entries = nullptr;
};

// A dialog the quest logic shows when it runs the hint's action of that number.
class HintAction final : public Tarvik::Object
{
    TARVIK_CLASS(HintAction, Tarvik::Object)

public:
    HintAction() = default;
    HintAction(Zorva::Kits::SignalBus* bus, HintDialog* dialog, int32_t number)
        : Bus(bus), Dialog(dialog), Number(number)
    {
    }

    Zorva::Kits::SignalBus* Bus = nullptr;
    HintDialog* Dialog = nullptr;
    int32_t Number = 0;
};

// A dialog shown after the action before it has run.
class HintFollowUpAction final : public Tarvik::Object
{
    TARVIK_CLASS(HintFollowUpAction, Tarvik::Object)

public:
    HintFollowUpAction() = default;
    HintFollowUpAction(HintDialog* dialog, int32_t number, Zorva::Kits::SignalBus* bus)
        : Dialog(dialog), Number(number), Bus(bus)
    {
    }

    HintDialog* Dialog = nullptr;
    int32_t Number = 0;
    Zorva::Kits::SignalBus* Bus = nullptr;
};

class ScriptedHintBase : public Tarvik::Object
{
    TARVIK_CLASS(ScriptedHintBase, Tarvik::Object)

public:
    // The signal bus is the project-wide container's.
    explicit ScriptedHintBase(Tarvik::Object* owner);

    // Shows the dialog now.
    void Show(HintDialog* dialog) { Shown->Add(dialog); }
    // Queues an action for the quest logic to run.
    void Queue(Tarvik::Object* action) { Actions->Add(action); }
    // Ends the hint with its closing dialog.
    void Finish(HintDialog* dialog);
    // Drops the queued actions.
    virtual void CleanUp() { Actions->Clear(); }

    // The localised text of a key (the key itself when the table has none).
    static Tarvik::String* Text(const char* key);

    Tarvik::Object* Owner = nullptr;
    Zorva::Kits::SignalBus* Bus = nullptr;
    bool Pending = false;
    Tarvik::List<Tarvik::Object*>* Actions = nullptr;
    Tarvik::List<HintDialog*>* Shown = nullptr;
    HintDialog* Closing = nullptr;
    bool Finished = false;
};
} // namespace Game
