#pragma once
// What a cell of a searched map must answer: whether the agent may enter it.

#include "game/util/GameImage.h"

#include "Tarvik/Generic.h"

namespace Game
{
template <class TAgent> class IPassable
{
public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericInterfaceOf<IPassable, TAgent>(kGameImage, "Game", "IPassable`1");
    }
    virtual bool IsPassableFor(TAgent agent) = 0;

protected:
    ~IPassable() = default;
};
} // namespace Game
