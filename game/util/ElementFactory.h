#pragma once
// Makes board elements away from any level file: an element of a kind from the level reader's table of
// element kinds, with its colour. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ElementBase;

class ElementFactory final : public Tarvik::Object
{
    TARVIK_CLASS(ElementFactory, Tarvik::Object)

public:
    // A new element of the kind with the colour, its overlays initialised; none for a kind outside the table.
    static ElementBase* CreateOfKind(int32_t kind, int32_t colour);
};
} // namespace Game
