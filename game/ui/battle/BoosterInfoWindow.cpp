/*
 * Shows the details of one booster and offers its upgrade. OnBeforeShow takes a BoosterInfo as the
 * show argument, keeps it as the current one, fills the texts and icon, builds the skeleton
 * preview and picks one of three upgrade states. The progress texts are filled last, because they
 * depend on the state just chosen. The two buttons raise the window's events and then hide it, and
 * the upgrade event carries the booster stored when the window was shown.
 */
#include "game/ui/battle/BoosterInfoWindow.h"

#include "game/boot/content/BoosterPanelPresenter.h"
#include "game/ui/UiObjects.h"
#include "game/util/GameImage.h"
#include "game/views/effects/BoosterIconView.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::GameObject;

namespace
{
using UiObjects::SetActive;
using UiObjects::SetText;

// Plain digits without group separators or localisation: 1250 becomes "1250".
Tarvik::String* Decimal(int32_t value)
{
    return Tarvik::String::New(std::to_string(value));
}

} // namespace

// Hooks both buttons once when the window wakes, not at each show, so showing it repeatedly does
// not add up listeners and one click raises its events once.
void BoosterInfoWindow::OnAwake()
{
    m_UpgradeCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
        this, &BoosterInfoWindow::OnUpgradeClick);
    m_CloseCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
        this, &BoosterInfoWindow::OnCloseClick);
    Tarvik::Ref<ZorvaEngine::UI::Button>(upgradeButton)->get_onClick()->AddListener(m_UpgradeCall);
    Tarvik::Ref<ZorvaEngine::UI::Button>(closeButton)->get_onClick()->AddListener(m_CloseCall);
}

// Listeners run before the window hides, first the event that carries the booster and then the
// plain request. Each event is null while it has no subscriber, and the window hides in either
// case.
void BoosterInfoWindow::OnUpgradeClick()
{
    if (UpgradeClicked != nullptr)
        UpgradeClicked->Invoke(current);
    if (UpgradeRequested != nullptr)
        UpgradeRequested->Invoke();
    Hide();
}

// Raises Closed for the close button alone; an upgrade click hides the window without it.
void BoosterInfoWindow::OnCloseClick()
{
    if (Closed != nullptr)
        Closed->Invoke();
    Hide();
}

// Three outcomes. Maxed shows the badge and the ready object, whatever remains. Not maxed with
// nothing remaining shows just the upgrade button. Not maxed with something remaining shows the
// ready object and the progress panel. The button and the panel are thus never on together.
void BoosterInfoWindow::SetUpgradeState(bool maxed, bool noneRemaining)
{
    SetActive(maxBadge, maxed);
    SetActive(readyObject, maxed || !noneRemaining);
    SetActive(Tarvik::Ref<ZorvaEngine::UI::Button>(upgradeButton)->get_gameObject(), noneRemaining && !maxed);
    SetActive(progressPanel, !noneRemaining && !maxed);
}

// The argument has to be a BoosterInfo, as its fields are read straight away. It is also kept in
// current for OnUpgradeClick.
void BoosterInfoWindow::OnBeforeShow(Tarvik::Object* args)
{
    Tarvik::Ref<BoosterInfo> info(Tarvik::Cast<BoosterInfo>(args));
    current = info;
    SetText(titleText, info->title);
    SetText(kindText, info->kindLabel);
    SetText(thirdText, info->third);
    SetText(secondText, info->second);
    SetText(fourthText, info->fourth);
    // The label takes its colour from the kind number, while its text comes ready made in the
    // info.
    kindText->set_color(BoosterKind::GetColour(info->kind));
    SetText(levelText, Decimal(info->level));
    SetText(bonusText, Decimal(info->bonus));

    Tarvik::Ref<ZorvaEngine::UI::Image> image(icon);
    image->set_sprite(nullptr);
    // The sprite array needs two entries: index 0 for a set flag, index 1 for a cleared one.
    image->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(iconSprites))[info->iconFlag ? 0 : 1]);

    ShowPreview(info->kind, info->level);
    // Zero or less counts as nothing remaining, so an overshot requirement still offers the
    // upgrade. This call must come before the test below, which reads the panel state it sets.
    SetUpgradeState(info->maxed, info->remaining <= 0);

    // Skipped for a maxed booster or one ready to upgrade; the hidden panel then keeps its earlier
    // texts, which do not show.
    if (Tarvik::Ref<GameObject>(progressPanel)->get_activeSelf())
    {
        SetText(requirementText, Zorva::Kits::LocalizationTable::Text(kRequirementKey, Tarvik::Box(info->value)));
        // The fill is taken from the info as it is, not worked out from the numbers shown beside
        // it.
        Tarvik::Ref<ZorvaEngine::UI::Image>(progressFill)->set_fillAmount(info->progress);
        // With level 4, value 30 and bonus 5, the panel shows 5 as the next level and 35 as the
        // total.
        SetText(nextLevelText, Decimal(info->level + 1));
        SetText(totalText, Decimal(info->value + info->bonus));
        SetText(remainingText, Zorva::Kits::LocalizationTable::Text(kRemainingKey, Tarvik::Box(info->remaining)));
    }
}

// The kind's skeleton at the skin of the level, looping its idle animation; a kind without skeleton data
// shows an empty preview.
void BoosterInfoWindow::ShowPreview(int32_t kind, int32_t level)
{
    // The kind is used directly as an index into four parallel tables (skeleton data, material,
    // position, scale), so each needs an entry for every kind shown. A kind without a skeleton
    // still needs its slot, with null data.
    Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonGraphic> graphic(preview);
    // Initialising with no data first drops the skeleton left from the previous show, so it cannot
    // linger when the new kind has none.
    graphic->skeletonDataAsset = nullptr;
    graphic->Initialize(true);
    // Skin and data must both be set before the second Initialize, which builds the skeleton from
    // them; a skin name assigned later would miss that build.
    graphic->initialSkinName = BoosterIconView::SkinName(level);
    graphic->skeletonDataAsset =
        (*Tarvik::Ref<Tarvik::Array<Zorva::Kits::Skeletons::SkeletonDataAsset*>>(previewData))[kind];
    graphic->set_material((*Tarvik::Ref<Tarvik::List<ZorvaEngine::Material*>>(previewSecond))[kind]);
    graphic->Initialize(true);
    // Without data the graphic is not valid and has no animation state to play on, so the idle
    // loop is skipped.
    if (graphic->get_IsValid())
        graphic->get_AnimationState()->SetAnimation(0, Tarvik::String::New(kPreviewAnimation), true);
    ZorvaEngine::Transform* place = graphic->get_transform();
    // Each kind has its own offset and a uniform scale, so skeletons of different sizes can be
    // fitted to the same frame. Both are written at each show, which replaces the values of the
    // kind shown before.
    place->set_localPosition((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Vector3>>(previewPositions))[kind]);
    const float scale = (*Tarvik::Ref<Tarvik::Array<float>>(previewScales))[kind];
    place->set_localScale(ZorvaEngine::Vector3(scale, scale, scale));
}
} // namespace Game

// A record can be created empty or from four integers; both constructors are registered.
TARVIK_REGISTER(Game::BoosterStatRecord, Game::kGameImage, "Game", "BoosterStatRecord")
{
    using Game::BoosterStatRecord;
    r.Constructor<>();
    r.Constructor<int32_t, int32_t, int32_t, int32_t>();
    r.Field("A", &BoosterStatRecord::A);
    r.Field("B", &BoosterStatRecord::B);
    r.Field("C", &BoosterStatRecord::C);
    r.Field("D", &BoosterStatRecord::D);
    r.Method("get_A", &BoosterStatRecord::get_A);
    r.Method("get_B", &BoosterStatRecord::get_B);
    r.Method("get_C", &BoosterStatRecord::get_C);
    r.Method("get_D", &BoosterStatRecord::get_D);
}

TARVIK_REGISTER(Game::BoosterInfoWindow, Game::kGameImage, "Game", "BoosterInfoWindow")
{
    using Game::BoosterInfoWindow;
    r.Constructor<>();
    // Registers the interface beside the class, so the window can also be handled as an
    // IQuestScreenEvents.
    r.Implements<Game::IQuestScreenEvents>();
    r.Field("UpgradeClicked", &BoosterInfoWindow::UpgradeClicked);
    r.Field("Closed", &BoosterInfoWindow::Closed);
    r.Field("UpgradeRequested", &BoosterInfoWindow::UpgradeRequested);
    r.Field("closeButton", &BoosterInfoWindow::closeButton);
    r.Field("upgradeButton", &BoosterInfoWindow::upgradeButton);
    r.Field("titleText", &BoosterInfoWindow::titleText);
    r.Field("kindText", &BoosterInfoWindow::kindText);
    r.Field("thirdText", &BoosterInfoWindow::thirdText);
    r.Field("secondText", &BoosterInfoWindow::secondText);
    r.Field("fourthText", &BoosterInfoWindow::fourthText);
    r.Field("levelText", &BoosterInfoWindow::levelText);
    r.Field("bonusText", &BoosterInfoWindow::bonusText);
    r.Field("icon", &BoosterInfoWindow::icon);
    r.Field("iconSprites", &BoosterInfoWindow::iconSprites);
    r.Field("preview", &BoosterInfoWindow::preview);
    r.Field("previewData", &BoosterInfoWindow::previewData);
    r.Field("previewPositions", &BoosterInfoWindow::previewPositions);
    r.Field("previewScales", &BoosterInfoWindow::previewScales);
    r.Field("previewSecond", &BoosterInfoWindow::previewSecond);
    r.Field("progressPanel", &BoosterInfoWindow::progressPanel);
    r.Field("readyObject", &BoosterInfoWindow::readyObject);
    r.Field("remainingText", &BoosterInfoWindow::remainingText);
    r.Field("requirementText", &BoosterInfoWindow::requirementText);
    r.Field("progressFill", &BoosterInfoWindow::progressFill);
    r.Field("nextLevelText", &BoosterInfoWindow::nextLevelText);
    r.Field("totalText", &BoosterInfoWindow::totalText);
    r.Field("maxBadge", &BoosterInfoWindow::maxBadge);
    r.Field("current", &BoosterInfoWindow::current);
    r.Method("get_Id", &BoosterInfoWindow::get_Id);
    r.Method("OnUpgradeClick", &BoosterInfoWindow::OnUpgradeClick);
    r.Method("OnCloseClick", &BoosterInfoWindow::OnCloseClick);
    r.Method("SetUpgradeState", &BoosterInfoWindow::SetUpgradeState);
    r.Method("add_UpgradeClicked", &BoosterInfoWindow::add_UpgradeClicked);
    r.Method("remove_UpgradeClicked", &BoosterInfoWindow::remove_UpgradeClicked);
    r.Method("add_Closed", &BoosterInfoWindow::add_Closed);
    r.Method("remove_Closed", &BoosterInfoWindow::remove_Closed);
}
