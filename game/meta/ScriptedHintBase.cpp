/*
 * Holds the state of a scripted hint and registers the hint types. A derived hint builds dialogs
 * from localised texts, then Show and Queue append to two lists and Finish records the end.
 * Nothing here displays a dialog or runs an action; the lists and fields are what other code
 * reads.
 */
#include "game/meta/ScriptedHintBase.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Both lists are created here, so Show, Queue and CleanUp can use them without a null check.
ScriptedHintBase::ScriptedHintBase(Tarvik::Object* owner)
    : Owner(owner), Bus(Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>()),
      Actions(Tarvik::New<Tarvik::List<Tarvik::Object*>>()), Shown(Tarvik::New<Tarvik::List<HintDialog*>>())
{
}

void ScriptedHintBase::Finish(HintDialog* dialog)
{
    // The closing dialog is kept apart from Shown, and queued actions stay in place until CleanUp.
    // A second call replaces the dialog.
    Closing = dialog;
    Finished = true;
}

Tarvik::String* ScriptedHintBase::Text(const char* key)
{
    return Zorva::Kits::LocalizationTable::Text(key);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(HintEntry, kGameImage, "Game", "HintEntry")
{
    r.Field("Text", &HintEntry::Text);
    r.Field("HasValue", &HintEntry::HasValue);
    r.Field("Value", &HintEntry::Value);
    r.Field("Style", &HintEntry::Style);
}
TARVIK_REGISTER(HintDialog, kGameImage, "Game", "HintDialog")
{
    r.Field("Entries", &HintDialog::Entries);
}
TARVIK_REGISTER(HintAction, kGameImage, "Game", "HintAction")
{
    // The bus comes first here but last in HintFollowUpAction.
    r.Constructor<Zorva::Kits::SignalBus*, HintDialog*, int32_t>();
    r.Field("Bus", &HintAction::Bus);
    r.Field("Dialog", &HintAction::Dialog);
    r.Field("Number", &HintAction::Number);
}
TARVIK_REGISTER(HintFollowUpAction, kGameImage, "Game", "HintFollowUpAction")
{
    r.Constructor<HintDialog*, int32_t, Zorva::Kits::SignalBus*>();
    r.Field("Dialog", &HintFollowUpAction::Dialog);
    r.Field("Number", &HintFollowUpAction::Number);
    r.Field("Bus", &HintFollowUpAction::Bus);
}
TARVIK_REGISTER(ScriptedHintBase, kGameImage, "Game", "ScriptedHintBase")
{
    r.Constructor<Tarvik::Object*>();
    r.Field("Owner", &ScriptedHintBase::Owner);
    r.Field("Bus", &ScriptedHintBase::Bus);
    r.Field("Pending", &ScriptedHintBase::Pending);
    r.Field("Actions", &ScriptedHintBase::Actions);
    r.Field("Shown", &ScriptedHintBase::Shown);
    r.Field("Closing", &ScriptedHintBase::Closing);
    r.Method("Show", &ScriptedHintBase::Show);
    r.Method("Queue", &ScriptedHintBase::Queue);
    r.Method("Finish", &ScriptedHintBase::Finish);
    // CleanUp empties only Actions; Shown, Closing and Finished keep their values.
    r.Method("CleanUp", &ScriptedHintBase::CleanUp);
}
