/*
 * Makes the three quest signals known to the type system by name, with a default constructor each;
 * QuestStateSignal also exposes its two fields, the closing signals carry none.
 */
#include "game/meta/quests/QuestSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(QuestStateSignal, kGameImage, "Game", "QuestStateSignal")
{
    r.Constructor<>();
    r.Field("QuestId", &QuestStateSignal::QuestId);
    r.Field("Active", &QuestStateSignal::Active);
}

TARVIK_REGISTER(MessagesClosedSignal, kGameImage, "Game", "MessagesClosedSignal") { r.Constructor<>(); }
TARVIK_REGISTER(QuestsClosedSignal, kGameImage, "Game", "QuestsClosedSignal") { r.Constructor<>(); }
