/*
 * Joins the rows of a reward argument and fills the row components that display them. A caller
 * builds a RewardArgs with its chained setters, AppendExtras gives the list of rows, and
 * RewardItemView::Setup puts one RewardItem into a row on screen. The records hold pointers to
 * lists and strings, not copies, so a list put into an argument stays shared with whoever made it.
 */
#include "game/ui/shop/RewardArgs.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Two items and one extra give a list of three, which is Items itself and not a copy, so a change
// to the result changes the argument. Without extras, Items comes back as it was.
Tarvik::List<RewardItem*>* RewardArgs::AppendExtras()
{
    Tarvik::Ref<Tarvik::List<RewardItem*>> items(Items);
    if (ExtraItems != nullptr)
        items->AddRange(ExtraItems);
    return Items;
}

void RewardItemView::SetShown(bool value)
{
    // Stored as well as applied, because get_Shown answers from the flag and does not ask the
    // object.
    shown = value;
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->SetActive(value);
}

// The item is needed for a hidden row too, since the icon and caption are set whatever value is.
void RewardItemView::Setup(RewardItem* item, bool value)
{
    SetShown(value);
    Tarvik::Ref<ZorvaEngine::UI::Image> image(icon);
    image->set_sprite(nullptr);
    Tarvik::Ref<RewardItem> row(item);
    image->set_sprite(row->Icon);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(caption)->set_text(row->Caption);
}
} // namespace Game

TARVIK_REGISTER(Game::RewardItem, Game::kGameImage, "Game", "RewardItem")
{
    using Game::RewardItem;
    r.Constructor<>();
    r.Field("Icon", &RewardItem::Icon);
    r.Field("Caption", &RewardItem::Caption);
    r.Method("get_Icon", &RewardItem::get_Icon);
    r.Method("set_Icon", &RewardItem::set_Icon);
    r.Method("get_Caption", &RewardItem::get_Caption);
    r.Method("set_Caption", &RewardItem::set_Caption);
}

TARVIK_REGISTER(Game::RewardArgs, Game::kGameImage, "Game", "RewardArgs")
{
    using Game::RewardArgs;
    r.Constructor<>();
    r.Field("Source", &RewardArgs::Source);
    r.Field("SourceId", &RewardArgs::SourceId);
    r.Field("ColorIndex", &RewardArgs::ColorIndex);
    r.Field("SkinIndex", &RewardArgs::SkinIndex);
    r.Field("Items", &RewardArgs::Items);
    r.Field("ExtraItems", &RewardArgs::ExtraItems);
    r.Method("get_Source", &RewardArgs::get_Source);
    r.Method("get_SourceId", &RewardArgs::get_SourceId);
    r.Method("get_ColorIndex", &RewardArgs::get_ColorIndex);
    r.Method("get_SkinIndex", &RewardArgs::get_SkinIndex);
    r.Method("get_Items", &RewardArgs::get_Items);
    r.Method("get_ExtraItems", &RewardArgs::get_ExtraItems);
    r.Method("SetSource", &RewardArgs::SetSource);
    r.Method("SetSourceId", &RewardArgs::SetSourceId);
    r.Method("SetColorIndex", &RewardArgs::SetColorIndex);
    r.Method("SetSkinIndex", &RewardArgs::SetSkinIndex);
    r.Method("SetItems", &RewardArgs::SetItems);
    r.Method("SetExtraItems", &RewardArgs::SetExtraItems);
}

// The inherited setters return RewardArgs, so SetCount has to come before them in a chain:
// SetItems(rows)->SetCount(5) does not compile.
TARVIK_REGISTER(Game::CountedItemArgs, Game::kGameImage, "Game", "CountedItemArgs")
{
    using Game::CountedItemArgs;
    r.Constructor<>();
    r.Field("Count", &CountedItemArgs::Count);
    r.Method("get_Count", &CountedItemArgs::get_Count);
    r.Method("SetCount", &CountedItemArgs::SetCount);
}

TARVIK_REGISTER(Game::RewardItemView, Game::kGameImage, "Game", "RewardItemView")
{
    using Game::RewardItemView;
    r.Constructor<>();
    r.Field("icon", &RewardItemView::icon);
    r.Field("caption", &RewardItemView::caption);
    r.Field("shown", &RewardItemView::shown);
    r.Method("get_Shown", &RewardItemView::get_Shown);
    r.Method("SetShown", &RewardItemView::SetShown);
    r.Method("Setup", &RewardItemView::Setup);
}
