/*
 * Fills a new message box record with default labels and registers its fields by name.
 */
#include "game/ui/windows/MessageBoxArgs.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The label texts are looked up once, here, and a caller overrides them by assigning the fields
// afterwards. The second label is filled although singleButton starts true, so switching to two
// buttons needs no further text.
MessageBoxArgs::MessageBoxArgs()
    : confirmLabel(Zorva::Kits::LocalizationTable::Text(kDefaultFirstButtonKey)),
      secondLabel(Zorva::Kits::LocalizationTable::Text(kDefaultSecondButtonKey))
{
}
} // namespace Game

TARVIK_REGISTER(Game::MessageBoxArgs, Game::kGameImage, "Game", "MessageBoxArgs")
{
    r.Field("singleButton", &Game::MessageBoxArgs::singleButton);
    r.Field("message", &Game::MessageBoxArgs::message);
    r.Field("confirmLabel", &Game::MessageBoxArgs::confirmLabel);
    r.Field("secondLabel", &Game::MessageBoxArgs::secondLabel);
    r.Field("onConfirm", &Game::MessageBoxArgs::onConfirm);
    r.Field("onCancel", &Game::MessageBoxArgs::onCancel);
    r.Field("cancelFirst", &Game::MessageBoxArgs::cancelFirst);
}
