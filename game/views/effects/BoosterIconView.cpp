/*
 * Shows a booster's level by naming a skin after it and having the skeletal graphic rebuild itself
 * with that skin.
 */
#include "game/views/effects/BoosterIconView.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* BoosterIconView::SkinName(int32_t level)
{
    // Plain decimal without padding or a range check: 3 gives "level3".
    return Tarvik::String::New(kSkinPrefix + std::to_string(level));
}

void BoosterIconView::SetLevel(int32_t level)
{
    Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonGraphic> icon(graphic);
    // The name has to be in place before Initialize, which rebuilds the skeleton with it.
    icon->initialSkinName = SkinName(level);
    icon->Initialize(true);
}
} // namespace Game

TARVIK_REGISTER(Game::BoosterIconView, Game::kGameImage, "Game", "BoosterIconView")
{
    using Game::BoosterIconView;
    r.Field("graphic", &BoosterIconView::graphic);
    r.Method("get_Graphic", &BoosterIconView::get_Graphic);
    r.Method("SetLevel", &BoosterIconView::SetLevel);
    r.Method("SkinName", &BoosterIconView::SkinName);
}
