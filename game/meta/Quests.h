#pragma once
// The tracker a battle's progress record holds for the quest logic.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace Game
{
// The quest progress of one battle, made with the battle's progress record.
class QuestTracker final : public Tarvik::Object
{
    TARVIK_CLASS(QuestTracker, Tarvik::Object)
};
} // namespace Game
