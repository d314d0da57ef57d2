/*
 * Fills a fresh popup description with localized default labels, so a caller sets only the message
 * and what differs from the defaults.
 */
#include "game/ui/windows/PopupData.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The texts are looked up at construction, so an object carries the labels the table gave at that
// moment.
PopupData::PopupData()
    : firstButtonText(Zorva::Kits::LocalizationTable::Text(kDefaultFirstButtonKey)),
      secondButtonText(Zorva::Kits::LocalizationTable::Text(kDefaultSecondButtonKey))
{
}
} // namespace Game

TARVIK_REGISTER(Game::PopupData, Game::kGameImage, "Game", "PopupData")
{
    r.Field("singleButton", &Game::PopupData::singleButton);
    r.Field("message", &Game::PopupData::message);
    r.Field("firstButtonText", &Game::PopupData::firstButtonText);
    r.Field("secondButtonText", &Game::PopupData::secondButtonText);
    r.Field("firstAction", &Game::PopupData::firstAction);
    r.Field("secondAction", &Game::PopupData::secondAction);
    r.Field("secondButtonFirst", &Game::PopupData::secondButtonFirst);
}
