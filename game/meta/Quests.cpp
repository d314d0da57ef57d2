/*
 * Registers the quest tracker as a type without fields or methods.
 */
#include "game/meta/Quests.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::QuestTracker, Game::kGameImage, "Game", "QuestTracker") {}
