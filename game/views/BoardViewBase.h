#pragma once
// The base of the board's view components. A board view is pooled: its key is its game object's name.

#include "game/util/ViewRegistry.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Game
{
class BoardViewBase : public ZorvaEngine::MonoBehaviour, public IPooledView
{
    TARVIK_CLASS(BoardViewBase, ZorvaEngine::MonoBehaviour)

public:
    BoardViewBase() = default;

    virtual void Refresh() = 0;
    virtual void Clear() = 0;

    Tarvik::String* get_Key() override;
    void set_Key(Tarvik::String* key) override;
    void OnSpawn(int32_t) override {}
};
} // namespace Game
