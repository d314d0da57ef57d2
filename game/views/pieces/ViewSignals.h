#pragma once
// What pooled views fire on the signal bus when a player touches them: the model each view stands for.

#include "game/board/config/GameSignals.h"

namespace Game
{
class ViewTappedSignal final : public SignalBase
{
    TARVIK_CLASS(ViewTappedSignal, SignalBase)

public:
    Tarvik::Object* target = nullptr;
};

class ViewPressSignal final : public SignalBase
{
    TARVIK_CLASS(ViewPressSignal, SignalBase)

public:
    Tarvik::Object* target = nullptr;
    // 0 released, 1 pressed, 2 held.
    int32_t state = 0;
};
} // namespace Game
