#pragma once
// Coroutine waits on a tween (completed, rewound, killed, loops done, a position reached, started), polled
// once per frame by the engine's coroutine runner; none changes the tween. Also the tween module's start-up,
// which gives the tweening kit the game's handler for facing along paths. Main thread only.

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
}

namespace Zorva::Kits
{
class PathTween;
class Tween;
} // namespace Zorva::Kits

namespace Game
{
using Zorva::Kits::Tween;

class TweenWait : public ZorvaEngine::PollingYieldInstruction
{
    TARVIK_CLASS(TweenWait, ZorvaEngine::PollingYieldInstruction)

public:
    TweenWait() = default;
    explicit TweenWait(Tween* tween) : t(tween) {}
    Tween* t = nullptr;
};

#define GAME_TWEEN_WAIT(Name)                                                                                          \
    class Name final : public TweenWait                                                                                \
    {                                                                                                                  \
        TARVIK_CLASS(Name, TweenWait)                                                                                  \
                                                                                                                       \
    public:                                                                                                            \
        Name() = default;                                                                                              \
        explicit Name(Tween* tween) : TweenWait(tween) {}                                                              \
        bool get_stillWaiting() override;                                                                              \
    };
GAME_TWEEN_WAIT(TweenCompletionWait)
GAME_TWEEN_WAIT(TweenRewindWait)
GAME_TWEEN_WAIT(TweenKillWait)
GAME_TWEEN_WAIT(TweenStartWait)
#undef GAME_TWEEN_WAIT

class TweenLoopsWait final : public TweenWait
{
    TARVIK_CLASS(TweenLoopsWait, TweenWait)

public:
    TweenLoopsWait() = default;
    TweenLoopsWait(Tween* tween, int32_t loops) : TweenWait(tween), loops(loops) {}
    bool get_stillWaiting() override;
    int32_t loops = 0;
};

class TweenPositionWait final : public TweenWait
{
    TARVIK_CLASS(TweenPositionWait, TweenWait)

public:
    TweenPositionWait() = default;
    TweenPositionWait(Tween* tween, float position) : TweenWait(tween), position(position) {}
    bool get_stillWaiting() override;
    float position = 0.0f;
};

// Each answers nothing for a tween that is no longer active (with the kit's warning when its log level is
// above 0); the flag is not read.
class TweenWaits final : public Tarvik::Object
{
    TARVIK_CLASS(TweenWaits, Tarvik::Object)

public:
    static TweenCompletionWait* AwaitCompletion(Tween* tween, bool flag = false);
    static TweenRewindWait* AwaitRewind(Tween* tween, bool flag = false);
    static TweenKillWait* AwaitKill(Tween* tween, bool flag = false);
    static TweenLoopsWait* AwaitLoops(Tween* tween, int32_t loops, bool flag = false);
    static TweenPositionWait* AwaitPosition(Tween* tween, float position, bool flag = false);
    static TweenStartWait* AwaitStart(Tween* tween, bool flag = false);
};

class TweenPathSupport final : public Tarvik::Object
{
    TARVIK_CLASS(TweenPathSupport, Tarvik::Object)

public:
    // Turns the transform to the rotation the kit worked out along the path.
    static void SetOrientationOnPath(Zorva::Kits::PathTween* tween, ZorvaEngine::Quaternion rotation,
                                     ZorvaEngine::Transform* transform);
};

class TweenModuleSetup final : public Tarvik::Object
{
    TARVIK_CLASS(TweenModuleSetup, Tarvik::Object)

public:
    // Once per run: hands the path-orientation handler to the kit.
    static void Init();
    static bool s_Initialized;
};
} // namespace Game
