/*
 * Turns table lines into message objects, looking up localised texts at the moment of the call,
 * with BuildMessages calling BuildMessage once per line.
 */
#include "game/meta/quests/kinds/QuestTexts.h"

#include "game/meta/quests/QuestModel.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace Game
{
QuestMessage* BuildMessage(const MessageLine& line)
{
    auto* message = Tarvik::New<QuestMessage>();
    // A key wins over a fixed text when a line has both; with neither, Text keeps the value the
    // new message came with.
    if (line.key != nullptr)
        message->Text = Zorva::Kits::LocalizationTable::Text(line.key);
    else if (line.fixedText != nullptr)
        message->Text = Tarvik::String::New(line.fixedText);
    message->PanelAnchor = line.anchor;
    message->Portrait = line.portrait;
    message->DimMode = line.dim;
    message->KeepOverlay = line.keep;
    // Skipped for kNoFocus, so the message keeps its own default focus state.
    if (line.focus != MessageLine::kNoFocus)
        message->SetFocus(line.focus);
    message->FocusFlag = line.flag;
    message->Action = line.action;
    message->EndsSequence = line.ends;
    return message;
}

QuestMessageSet* BuildMessages(const std::vector<MessageLine>& lines)
{
    auto* set = Tarvik::New<QuestMessageSet>();
    for (const MessageLine& line : lines)
        set->Messages->Add(BuildMessage(line));
    return set;
}
} // namespace Game
