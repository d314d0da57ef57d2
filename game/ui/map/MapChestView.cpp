/*
 * Shows one chest on the map and passes its taps on. Bind attaches the view to the chest's events
 * and draws the present state, after which progress, position and stage changes switch the bar,
 * the overlays and the reward strip. Bar and strip are prefabs put in by AttachBar and
 * AttachRewardStrip. The strip has to be there before Bind, since its Opened event is hooked up
 * together with the chest's. A tap on the button and an opening strip both end in Clicked, which
 * the tracker answers.
 */
#include "game/ui/map/MapChestView.h"

#include "game/board/ui/UiHelpers.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/ui/UiObjects.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/TweenKit.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;

namespace
{

// The overlay prefabs are decoration: a map without them still works.
void InstantiateUnder(const char* path, ZorvaEngine::GameObject* parent)
{
    if (!ZorvaEngine::Object::op_Implicit(parent))
        return;
    // Loading serves as the test whether the prefab exists, so a missing one is skipped before
    // anything is instantiated.
    Tarvik::String* name = Tarvik::String::New(path);
    if (ZorvaEngine::Object::op_Implicit(PrefabLoader::Load(name)))
        PrefabLoader::Instantiate(name, parent->get_transform());
}

// The component of an instantiated prefab, whether the copy is its game object or one of its components.
template <class T> T* ComponentOf(ZorvaEngine::Object* made)
{
    if (auto* object = Tarvik::As<ZorvaEngine::GameObject>(made))
        return object->GetComponent<T>();
    return Tarvik::Ref<ZorvaEngine::Component>(Tarvik::As<ZorvaEngine::Component>(made))->GetComponent<T>();
}

// Size and anchored position are measured against the anchors, so all of them are taken over
// together. Pivot and rotation stay as the target has them.
void CopyLayout(ZorvaEngine::RectTransform* from, ZorvaEngine::RectTransform* to)
{
    Tarvik::Ref<ZorvaEngine::RectTransform> source(from), target(to);
    target->set_anchorMin(source->get_anchorMin());
    target->set_anchorMax(source->get_anchorMax());
    target->set_sizeDelta(source->get_sizeDelta());
    target->set_localScale(source->get_localScale());
    target->set_anchoredPosition(source->get_anchoredPosition());
}
} // namespace

// The phase picks the fill sprite, and the caller supplies the finished text, such as "2/5". The
// text component is optional, the fill image is not.
void ChestProgressBar::SetState(bool starMode, Tarvik::String* value)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(fill)->set_sprite(starMode ? starModeSprite : levelModeSprite);
    if (ZorvaEngine::Object::op_Implicit(text))
        text->set_text(value);
}

// The highlight switches at once while the scale takes the given time: 250 ms become 0.25 s.
// Switching off brings the scale back to 1.
void ChestProgressBar::Pulse(bool on, int32_t milliseconds)
{
    UiObjects::SetActiveIfAlive(highlight, on);
    Zorva::Kits::TweenKit::Scale(get_transform(), on ? kPulseScale : 1.0f, float(milliseconds) / 1000.0f);
}

// Works on a fixed set of rows. With 5 rows and 3 entries the last two rows are hidden, and
// entries beyond the number of rows are not shown.
void RewardStripView::SetEntries(Tarvik::List<RewardItem*>* entries)
{
    Tarvik::Ref<Tarvik::List<RewardItem*>> shown(entries);
    Tarvik::Ref<Tarvik::List<RewardItemView*>> rows(itemViews);
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        Tarvik::Ref<RewardItemView> row((*rows)[i]);
        if (i < shown->Count())
            row->Setup((*shown)[i], true);
        else
            row->SetShown(false);
    }
}

// Opened is raised before the panel appears. For a bound chest it arrives as a tap, so opening the
// strip of a chest that isn't ready also marks its levels.
void RewardStripView::Show()
{
    if (Opened != nullptr)
        Opened->Invoke();
    Tarvik::Ref<ZorvaEngine::GameObject>(panel)->SetActive(true);
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(ScrollIntoView()));
}

void RewardStripView::Hide()
{
    Tarvik::Ref<ZorvaEngine::GameObject>(panel)->SetActive(false);
}

// Waits for the end of the frame in which the panel was activated before measuring it.
Tarvik::Enumerator RewardStripView::ScrollIntoView()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    KeepOnScreen();
}

void RewardStripView::KeepOnScreen()
{
    // The size depends on the rows just filled or hidden, so the layout is rebuilt first.
    // Otherwise the visibility test could use an outdated rectangle.
    ZorvaEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(panelRect);
    if (UiHelpers::IsFullyVisible(panelRect, camera))
        return;
    const ZorvaEngine::Vector2 offset = UiHelpers::OffsetIntoScreen(panelRect, camera);
    const ZorvaEngine::Vector2 at = panelRect->get_anchoredPosition();
    // Moves sideways only: at (100, 40) with an offset of (-30, 12) the panel goes to (70, 40).
    panelRect->set_anchoredPosition(ZorvaEngine::Vector2(at.x + offset.x, at.y));
}

ZorvaEngine::GameObject* MapChestView::get_BarObject()
{
    return Tarvik::Ref<ChestProgressBar>(bar)->get_gameObject();
}

ZorvaEngine::GameObject* MapChestView::get_RewardStripObject()
{
    return Tarvik::Ref<RewardStripView>(rewardStrip)->get_gameObject();
}

// Relative to the view's anchors, so the value changes meaning after CenterAnchors. The tracker
// hands it out in FindViewPosition.
ZorvaEngine::Vector3 MapChestView::GetAnchoredPosition()
{
    const ZorvaEngine::Vector2 at = Tarvik::Ref<ZorvaEngine::RectTransform>(rect)->get_anchoredPosition();
    return ZorvaEngine::Vector3(at.x, at.y, 0);
}

// Prepares the parts that don't depend on a chest. Both overlays start hidden, and Bind or the
// chest's events bring them up later.
void MapChestView::Awake()
{
    // Kept in a field so that OnDestroy can remove the very listener added here.
    m_ClickListener = EventCallback::Create<EventCallback>(this, &MapChestView::OnClicked);
    if (ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->AddListener(m_ClickListener);
    UiObjects::SetActiveIfAlive(levelsDoneOverlay, false);
    UiObjects::SetActiveIfAlive(readyOverlay, false);
    // The last sibling is drawn on top, which puts the ready overlay above the view's other
    // children present at this time.
    if (ZorvaEngine::Object::op_Implicit(readyOverlay))
        readyOverlay->get_transform()->SetAsLastSibling();
    InstantiateUnder(kReadyPath, readyOverlay);
    InstantiateUnder(kDonePath, levelsDoneOverlay);
    // A rectangle assigned beforehand wins, and the view's own is only the fallback.
    if (!ZorvaEngine::Object::op_Implicit(rect))
        rect = GetComponent<ZorvaEngine::RectTransform>();
}

// The tracker keeps the chest after its view is gone, so the handlers have to come off, or the
// chest's next event would call into a destroyed view.
void MapChestView::OnDestroy()
{
    if (m_ClickListener != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ClickListener);
    if (chest != nullptr)
        Follow(false);
}

// Attaches or detaches all handlers through one list, which keeps the two directions in step. The
// delegates are created on the first call and reused, since removal needs the same ones that were
// added.
void MapChestView::Follow(bool on)
{
    if (m_Progress == nullptr)
    {
        m_Progress = Tarvik::Action<int32_t>::Create(this, &MapChestView::OnProgressChanged);
        m_Position = Tarvik::Action<int32_t>::Create(this, &MapChestView::OnPositionChanged);
        m_Stage = Tarvik::Action<int32_t>::Create(this, &MapChestView::OnStageChanged);
        m_Done = Tarvik::Action<MapChest*>::Create(this, &MapChestView::OnLevelsDone);
        m_Filled = Tarvik::Action<MapChest*>::Create(this, &MapChestView::OnStarsFilled);
        m_Opened = Tarvik::Action<>::Create(this, &MapChestView::OnClicked);
    }
    // The event is taken by reference because adding or removing a handler changes the field on
    // the chest or the strip itself.
    auto apply = [on](auto*& event, auto* handler) {
        if (on)
            Tarvik::AddHandler(event, handler);
        else
            Tarvik::RemoveHandler(event, handler);
    };
    apply(chest->ProgressChanged, m_Progress);
    apply(chest->PositionChanged, m_Position);
    apply(chest->StageChanged, m_Stage);
    apply(chest->LevelsDone, m_Done);
    apply(chest->StarsFilled, m_Filled);
    // A strip attached after Bind is not hooked up here, and its opening would then raise no
    // click.
    if (ZorvaEngine::Object::op_Implicit(rewardStrip))
        apply(rewardStrip->Opened, m_Opened);
}

// The chest's state was set before this view listened, so it is replayed by hand. A null chest
// leaves the view as it is.
void MapChestView::Bind(MapChest* value)
{
    if (value == nullptr)
        return;
    chest = value;
    Follow(true);
    OnProgressChanged(chest->Progress);
    OnPositionChanged(chest->Position);
    UiObjects::SetActiveIfAlive(readyOverlay, chest->Stage == MapChest::kReady);
    // Has to follow OnPositionChanged, which shows the bar for every chest not ahead, including a
    // taken one. This line hides it again for the taken stage.
    if (ZorvaEngine::Object::op_Implicit(bar))
        bar->get_gameObject()->SetActive(chest->Stage != MapChest::kTaken && chest->Position != MapChest::kAhead);
    if (ZorvaEngine::Object::op_Implicit(rewardStrip))
        rewardStrip->get_gameObject()->SetActive(chest->Stage == MapChest::kLocked || chest->Stage == MapChest::kOpen);
}

void MapChestView::SetHighlight(bool on, int32_t milliseconds)
{
    Tarvik::Ref<ChestProgressBar>(bar)->Pulse(on, milliseconds);
}

// Swaps the placeholder child for the bar prefab. The placeholder must exist, as it supplies the
// layout, and a second call does nothing once a bar is there.
void MapChestView::AttachBar()
{
    if (ZorvaEngine::Object::op_Implicit(bar))
        return;
    ZorvaEngine::Transform* own = get_transform();
    ZorvaEngine::Transform* place =
        ZorvaEngine::Transform::FindRelativeTransformWithPath(own, Tarvik::String::New(kBarName), false);
    barPlaceholder = Tarvik::Ref<ZorvaEngine::Transform>(place)->get_gameObject();
    bar = ComponentOf<ChestProgressBar>(PrefabLoader::Instantiate(Tarvik::String::New(kBarPath), own));
    // The new bar takes over the placeholder's name, so a lookup by that name still finds a child.
    Tarvik::Ref<ChestProgressBar>(bar)->get_gameObject()->set_name(Tarvik::String::New(kBarName));
    CopyLayout(Tarvik::As<ZorvaEngine::RectTransform>(place), Tarvik::As<ZorvaEngine::RectTransform>(bar->get_transform()));
    bar->get_transform()->SetAsLastSibling();
    // Destroyed only after its layout has been copied, and at once, so two children of the same
    // name don't stay side by side.
    ZorvaEngine::Object::DestroyImmediate(barPlaceholder);
    barPlaceholder = nullptr;
}

// The strip takes its place and size from the ready overlay, which therefore has to be set. The
// camera is the one KeepOnScreen tests visibility against.
void MapChestView::AttachRewardStrip(ZorvaEngine::Camera* overlay)
{
    if (ZorvaEngine::Object::op_Implicit(rewardStrip))
        return;
    rewardStrip =
        ComponentOf<RewardStripView>(PrefabLoader::Instantiate(Tarvik::String::New(kStripPath), get_transform()));
    CopyLayout(Tarvik::As<ZorvaEngine::RectTransform>(Tarvik::Ref<ZorvaEngine::GameObject>(readyOverlay)->get_transform()),
               Tarvik::As<ZorvaEngine::RectTransform>(Tarvik::Ref<RewardStripView>(rewardStrip)->get_transform()));
    rewardStrip->set_Camera(overlay);
}

// Needs the strip attached first. Only icon and name are carried over into the strip's entries, so
// amounts or other data of an item don't show unless its name has them.
void MapChestView::SetRewards(Tarvik::List<GameItem*>* items)
{
    auto* entries = Tarvik::New<Tarvik::List<RewardItem*>>();
    for (GameItem* item : *Tarvik::Ref<Tarvik::List<GameItem*>>(items))
    {
        Tarvik::Ref<GameItem> reward(item);
        auto* entry = Tarvik::New<RewardItem>();
        entry->set_Icon(reward->get_Icon());
        entry->set_Caption(reward->get_Name());
        entries->Add(entry);
    }
    Tarvik::Ref<RewardStripView>(rewardStrip)->SetEntries(entries);
}

// Ties the view to the bottom centre of its parent without moving it on screen. New anchors alone
// would shift it, because the anchored position would be read from another origin, so the world
// position is saved and put back.
void MapChestView::CenterAnchors()
{
    Tarvik::Ref<ZorvaEngine::RectTransform> own(rect);
    const ZorvaEngine::Vector3 world = own->get_position();
    own->set_anchorMin(ZorvaEngine::Vector2(0.5f, 0));
    own->set_anchorMax(ZorvaEngine::Vector2(0.5f, 0));
    own->set_position(world);
}

// The limit follows the phase. For five levels the text runs up to "5/5" and, after the switch to
// stars, starts again at "0/15".
void MapChestView::OnProgressChanged(int32_t value)
{
    const std::string text = std::to_string(value) + "/" + std::to_string(Tarvik::Ref<MapChest>(chest)->get_Limit());
    if (ZorvaEngine::Object::op_Implicit(bar))
        bar->SetState(chest->StarMode, Tarvik::String::New(text.c_str()));
}

// Exactly one of the passed and not-passed objects is switched on, for ahead as well as for
// inside. The bar shows from inside onwards.
void MapChestView::OnPositionChanged(int32_t position)
{
    if (ZorvaEngine::Object::op_Implicit(bar))
        bar->get_gameObject()->SetActive(position != MapChest::kAhead);
    UiObjects::SetActiveIfAlive(passedObject, position == MapChest::kPassed);
    UiObjects::SetActiveIfAlive(notPassedObject, position != MapChest::kPassed);
}

// A ready stage hides the strip but doesn't bring up the ready overlay: the tracker can set that
// stage while the stars are still being counted, so the overlay waits for OnStarsFilled. A taken
// chest loses overlay and bar as well.
void MapChestView::OnStageChanged(int32_t stage)
{
    if (stage == MapChest::kTaken)
    {
        UiObjects::SetActiveIfAlive(readyOverlay, false);
        if (ZorvaEngine::Object::op_Implicit(bar))
            bar->get_gameObject()->SetActive(false);
    }
    if (ZorvaEngine::Object::op_Implicit(rewardStrip))
        rewardStrip->get_gameObject()->SetActive(stage < MapChest::kReady);
}

// Comes up only at the moment of the switch. Bind doesn't show it for a chest already in star
// mode.
void MapChestView::OnLevelsDone(MapChest*)
{
    UiObjects::SetActiveIfAlive(levelsDoneOverlay, true);
}

// Follows the full bar, which is also the point from which the tracker accepts the tap on a ready
// chest.
void MapChestView::OnStarsFilled(MapChest*)
{
    UiObjects::SetActiveIfAlive(readyOverlay, true);
}

// Shared by the button and the strip's Opened event. What the tap means is decided by the listener
// from the chest passed along.
void MapChestView::OnClicked()
{
    if (Clicked != nullptr)
        Clicked->Invoke(chest);
}
} // namespace Game

// Makes the bar's parts known by name to the runtime, together with the two methods that drive
// them.
TARVIK_REGISTER(Game::ChestProgressBar, Game::kGameImage, "Game", "ChestProgressBar")
{
    using Game::ChestProgressBar;
    r.Field("fill", &ChestProgressBar::fill);
    r.Field("text", &ChestProgressBar::text);
    r.Field("starModeSprite", &ChestProgressBar::starModeSprite);
    r.Field("levelModeSprite", &ChestProgressBar::levelModeSprite);
    r.Field("highlight", &ChestProgressBar::highlight);
    r.Method("SetState", &ChestProgressBar::SetState);
    r.Method("Pulse", &ChestProgressBar::Pulse);
}

TARVIK_REGISTER(Game::RewardStripView, Game::kGameImage, "Game", "RewardStripView")
{
    using Game::RewardStripView;
    r.Field("panel", &RewardStripView::panel);
    r.Field("camera", &RewardStripView::camera);
    r.Field("panelRect", &RewardStripView::panelRect);
    r.Field("itemViews", &RewardStripView::itemViews);
    r.Field("Opened", &RewardStripView::Opened);
    r.Method("SetEntries", &RewardStripView::SetEntries);
    r.Method("Show", &RewardStripView::Show);
    r.Method("Hide", &RewardStripView::Hide);
    r.Method("ScrollIntoView", &RewardStripView::ScrollIntoView);
}

// Lists the view's parts and entry points. The cached handlers stay private, and so do the chest
// event handlers, which are reached through delegates.
TARVIK_REGISTER(Game::MapChestView, Game::kGameImage, "Game", "MapChestView")
{
    using Game::MapChestView;
    r.Field("Clicked", &MapChestView::Clicked);
    r.Field("chest", &MapChestView::chest);
    r.Field("chestId", &MapChestView::chestId);
    r.Field("button", &MapChestView::button);
    r.Field("bar", &MapChestView::bar);
    r.Field("barPlaceholder", &MapChestView::barPlaceholder);
    r.Field("passedObject", &MapChestView::passedObject);
    r.Field("notPassedObject", &MapChestView::notPassedObject);
    r.Field("levelsDoneOverlay", &MapChestView::levelsDoneOverlay);
    r.Field("readyOverlay", &MapChestView::readyOverlay);
    r.Field("rect", &MapChestView::rect);
    r.Field("rewardStrip", &MapChestView::rewardStrip);
    r.Method("Awake", &MapChestView::Awake);
    r.Method("OnDestroy", &MapChestView::OnDestroy);
    r.Method("Bind", &MapChestView::Bind);
    r.Method("SetHighlight", &MapChestView::SetHighlight);
    r.Method("AttachBar", &MapChestView::AttachBar);
    r.Method("AttachRewardStrip", &MapChestView::AttachRewardStrip);
    r.Method("SetRewards", &Game::MapChestView::SetRewards);
    r.Method("CenterAnchors", &MapChestView::CenterAnchors);
    r.Method("OnClicked", &MapChestView::OnClicked);
}
