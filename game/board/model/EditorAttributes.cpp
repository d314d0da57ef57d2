#include "game/board/model/EditorAttributes.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
EditorPaletteAttribute* PaletteOf(Tarvik::Class* klass)
{
    const Tarvik::CustomAttributes* attributes = klass != nullptr ? klass->Attributes() : nullptr;
    if (attributes == nullptr)
        return nullptr;
    return static_cast<EditorPaletteAttribute*>(attributes->Get(EditorPaletteAttribute::StaticClass()));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(EditorFieldAttribute, kGameImage, "Game", "EditorFieldAttribute")
{
    r.Constructor<>();
    r.Method("get_Name", &EditorFieldAttribute::get_Name);
}
TARVIK_REGISTER(EditorPaletteAttribute, kGameImage, "Game", "EditorPaletteAttribute")
{
    r.Method("get_Category", &EditorPaletteAttribute::get_Category);
    r.Method("get_Layer", &EditorPaletteAttribute::get_Layer);
    r.Method("get_Primary", &EditorPaletteAttribute::get_Primary);
    r.Method("get_Listed", &EditorPaletteAttribute::get_Listed);
    r.Method("set_Listed", &EditorPaletteAttribute::set_Listed);
}
TARVIK_REGISTER(EditorOptionsAttribute, kGameImage, "Game", "EditorOptionsAttribute")
{
    r.Method("get_Member", &EditorOptionsAttribute::get_Member);
    r.Method("get_Values", &EditorOptionsAttribute::get_Values);
}
TARVIK_REGISTER(EditorChoiceAttribute, kGameImage, "Game", "EditorChoiceAttribute")
{
    r.Method("get_Choices", &EditorChoiceAttribute::get_Choices);
}
