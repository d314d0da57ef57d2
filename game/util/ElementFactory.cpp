/*
 * Makes a board element from a kind number through the element converter's Create, without any
 * JSON, then gives it its colour and initializes its overlays.
 */
#include "game/util/ElementFactory.h"

#include "game/board/model/ElementBase.h"
#include "game/boot/profile/LevelConverters.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

using namespace Game;

ElementBase* ElementFactory::CreateOfKind(int32_t kind, int32_t colour)
{
    ElementBase* element = nullptr;
    try
    {
        element = Tarvik::As<ElementBase>(Tarvik::New<ElementConverter>()->Create(kind));
    }
    catch (const Tarvik::ThrownException&)
    {
        // An exception thrown while creating the element becomes a null answer, so callers must
        // check the result.
        return nullptr;
    }
    if (element == nullptr)
        return nullptr;
    element->ColorId = colour;
    element->InitializeOverlays();
    return element;
}

TARVIK_REGISTER(ElementFactory, kGameImage, "Game", "ElementFactory")
{
    r.Method("CreateOfKind", &ElementFactory::CreateOfKind);
}
