/*
 * Registers the quest test doubles in the kits test image, with the game fixture's source compiled
 * in ahead of them; the two screens also list the interfaces they implement, which the stages'
 * casts ask for.
 */
#include "game/Tests/GameTestFixture.cpp"

#include "game/meta/quests/Tests/QuestFixture.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(questtest::ScriptedQuest, kitstest::kTestImage, "QuestTests", "ScriptedQuest") {}
TARVIK_REGISTER(questtest::NotingStage, kitstest::kTestImage, "QuestTests", "NotingStage") {}
TARVIK_REGISTER(questtest::EventScreen, kitstest::kTestImage, "QuestTests", "EventScreen")
{
    r.Implements<Game::IQuestScreenEvents>();
    r.Implements<Game::IQuestScreenValues>();
    r.Implements<Game::IWindow>();
}
TARVIK_REGISTER(questtest::RecordingOverlay, kitstest::kTestImage, "QuestTests", "RecordingOverlay")
{
    r.Implements<Game::ITutorialOverlay>();
    r.Implements<Game::IWindow>();
}
