#pragma once
// The signals of the tutorial quests: a quest that begins or completes and the overlay's message sequences
// closing; the guide, board phase and pause signals are the board's own.

#include "game/board/config/GameSignals.h"

#include <cstdint>

namespace Game
{
// A quest began (Active 1, with its id) or completed (Active 0, id 0).
class QuestStateSignal final : public SignalBase
{
    TARVIK_CLASS(QuestStateSignal, SignalBase)

public:
    QuestStateSignal() = default;
    QuestStateSignal(int32_t questId, int32_t active) : QuestId(questId), Active(active) {}

    int32_t QuestId = 0;
    int32_t Active = 0;
};

// A message sequence of the overlay ended.
class MessagesClosedSignal final : public SignalBase
{
    TARVIK_CLASS(MessagesClosedSignal, SignalBase)
};

// The quests were closed as the game screen was left.
class QuestsClosedSignal final : public SignalBase
{
    TARVIK_CLASS(QuestsClosedSignal, SignalBase)
};
} // namespace Game
