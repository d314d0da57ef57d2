#include "game/meta/quests/kinds/QuestTexts.h"

#include "game/meta/quests/QuestModel.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace Game
{
QuestMessage* BuildMessage(const MessageSpec& spec)
{
    auto* message = Tarvik::New<QuestMessage>();
    if (spec.key != nullptr)
        message->Text = Zorva::Kits::LocalizationTable::Text(spec.key);
    else if (spec.fixedText != nullptr)
        message->Text = Tarvik::String::New(spec.fixedText);
    message->PanelAnchor = spec.anchor;
    message->Portrait = spec.portrait;
    message->DimMode = spec.dim;
    message->KeepOverlay = spec.keep;
    if (spec.focus != MessageSpec::kNoFocus)
        message->SetFocus(spec.focus);
    message->FocusFlag = spec.flag;
    message->Action = spec.action;
    message->EndsSequence = spec.ends;
    return message;
}

QuestMessageSet* BuildMessages(const std::vector<MessageSpec>& specs)
{
    auto* set = Tarvik::New<QuestMessageSet>();
    for (const MessageSpec& spec : specs)
        set->Messages->Add(BuildMessage(spec));
    return set;
}
} // namespace Game
