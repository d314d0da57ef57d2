#pragma once
// A component for code outside components to start engine routines on. The first runner to start stays the
// one for the rest of the run; a later one removes its own object. Either way the runner is kept across
// scene loads.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"

namespace Game
{
class CoroutineRunner final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CoroutineRunner, ZorvaEngine::MonoBehaviour)

public:
    CoroutineRunner() = default;

    void Start();

    static CoroutineRunner* instance;
};
} // namespace Game
