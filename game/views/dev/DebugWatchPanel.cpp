/*
 * Shows the debug watch on screen by comparing its tables with the panel's own rows and buttons
 * every frame. Awake builds the canvas; after that Update adds a row for each shown entry that
 * lacks one and, unless collapsed, a button for each group that needs one. A row finds its entry
 * by its object's name, and when the entry is gone or hidden it asks HideRow to deactivate it; the
 * next SyncRows destroys it. Changes to the set of rows start SortRoutine, which puts them in
 * order a little later. Clicks mostly just change the watch's data, and the syncing does the rest.
 */
#include "game/views/dev/DebugWatchPanel.h"

#include "game/util/GameImage.h"
#include "game/views/dev/DebugWatch.h"

#include "packages/ui/Button.h"
#include "packages/ui/CanvasScaler.h"
#include "packages/ui/ControlFactory.h"
#include "packages/ui/Core/AddGraphic.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/Layout/ContentSizeFitter.h"
#include "packages/ui/Layout/GridLayoutGroup.h"
#include "packages/ui/Layout/HorizontalLayoutGroup.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game
{
// Rows reach the panel through this pointer, because HideRow is static. Like s_Font it is set in
// Awake, before anything that reads it is built.
DebugWatchPanel* DebugWatchPanel::s_Panel = nullptr;
ZorvaEngine::Font* DebugWatchPanel::s_Font = nullptr;

// The click of one group's button.
class DebugWatchGroupToggle final : public Tarvik::Object
{
    TARVIK_CLASS(DebugWatchGroupToggle, Tarvik::Object)

public:
    DebugWatchGroupToggle() = default;
    // A click callback carries no argument, so each group button gets an object of this type that
    // remembers which group to pass on. A click that arrives after the panel is gone does nothing.
    void Run()
    {
        if (ZorvaEngine::Object::op_Implicit(panel))
            panel->ToggleGroup(group);
    }

    DebugWatchPanel* panel = nullptr;
    Tarvik::String* group = nullptr;
};

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::GameObject;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::ControlFactory;

Tarvik::String* PanelText(const char* text)
{
    return Tarvik::String::New(text);
}

// Compares the text, not the pointer, since group names are made afresh from literals in many
// places; null matches nothing.
bool IsGroup(Tarvik::String* group, const char* name)
{
    return group != nullptr && group->ToUtf8() == name;
}

RectTransform* RectOf(GameObject* go)
{
    // Callers use the result at once without a null test, so pass only objects whose transform is
    // a RectTransform.
    return Tarvik::As<RectTransform>(go->get_transform());
}

GameObject* NewChild(const char* name, GameObject* parent)
{
    return ControlFactory::CreateChild(PanelText(name), parent);
}

ZorvaEngine::RectOffset* Padding(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    return Tarvik::New<ZorvaEngine::RectOffset>(left, right, top, bottom);
}

void NoForceExpand(ZorvaEngine::UI::HorizontalOrVerticalLayoutGroup* layout)
{
    layout->set_childForceExpandWidth(false);
    layout->set_childForceExpandHeight(false);
}

// The buttons' order: warnings after errors after the frame rate after every other name, which go by text.
int ButtonRank(const std::string& group)
{
    if (group == DebugWatch::kWarningGroup)
        return 3;
    if (group == DebugWatch::kErrorGroup)
        return 2;
    if (group == DebugWatch::kFrameRateGroup)
        return 1;
    return 0;
}

bool ButtonOrder(const std::string& a, const std::string& b)
{
    // Rank decides first and text only breaks ties: AI, Net, FPS, Errors, Warnings have ranks 0,
    // 0, 1, 2, 3.
    const int ra = ButtonRank(a), rb = ButtonRank(b);
    return ra != rb ? ra < rb : a < b;
}

// The rows' group order: warnings, errors, the frame rate, then the other groups by descending text.
bool RowGroupOrder(const std::string& a, const std::string& b)
{
    // The exact reverse of ButtonOrder: Warnings, Errors, FPS, Net, AI. Default has no rank of its
    // own and falls among the other names by text, here between Net and AI.
    const int ra = ButtonRank(a), rb = ButtonRank(b);
    return ra != rb ? ra > rb : a > b;
}
} // namespace

void DebugWatchRow::SetColour(float r, float g, float b, float a)
{
    // The colour is stored as well as applied, because SyncRows sets it right after adding the
    // component, when the texts may not exist yet; Start then picks up the stored value.
    colour = Color(r, g, b, a);
    if (ZorvaEngine::Object::op_Implicit(nameText))
        nameText->set_color(colour);
    if (ZorvaEngine::Object::op_Implicit(valueText))
        valueText->set_color(colour);
}

void DebugWatchRow::Start()
{
    GameObject* self = get_gameObject();
    auto* layout = self->AddComponent<ZorvaEngine::UI::HorizontalLayoutGroup>();
    layout->set_padding(Padding(5, 5, 0, 0));
    NoForceExpand(layout);
    get_transform()->set_localScale(ZorvaEngine::Vector3(1, 1, 1));

    GameObject* nameObject = NewChild(kNameObject, self);
    nameText = ZorvaEngine::UI::AddGraphic<ZorvaEngine::UI::Text>(nameObject);
    nameText->set_color(colour);
    nameText->set_font(DebugWatchPanel::s_Font);
    // Set once, as the object's name is the entry's key and does not change. The value text stays
    // unset here and is filled by Update.
    nameText->set_text(self->get_name());
    nameText->set_fontStyle(ZorvaEngine::FontStyle::Bold);
    nameText->set_fontSize(kFontSize);
    nameObject->get_transform()->set_localScale(ZorvaEngine::Vector3(1, 1, 1));
    // A minimum, not a fixed width: values line up behind short names, while a longer name pushes
    // its value to the right.
    nameObject->AddComponent<ZorvaEngine::UI::LayoutElement>()->set_minWidth(100);

    GameObject* valueObject = NewChild(kValueObject, self);
    valueText = ZorvaEngine::UI::AddGraphic<ZorvaEngine::UI::Text>(valueObject);
    valueText->set_color(colour);
    valueText->set_fontSize(kFontSize);
    valueText->set_font(DebugWatchPanel::s_Font);
    valueObject->get_transform()->set_localScale(ZorvaEngine::Vector3(1, 1, 1));
}

void DebugWatchRow::Update()
{
    DebugWatch* watch = DebugWatch::get_Instance();
    Tarvik::String* name = get_gameObject()->get_name();
    DebugWatchEntry* entry = nullptr;
    // The order of the tests matters: entry may be read only once the lookup has succeeded. The
    // row goes when its entry was removed, when it belongs to an ignored log group, or when its
    // group is hidden or no longer known.
    if (!watch->entries->TryGetValue(name, entry) || (watch->IgnoreLogs && DebugWatch::IsLogGroup(entry->Group)) ||
        !watch->IsShown(entry->Group))
    {
        // Only deactivates the row. It has to stay in the panel's table until SyncRows destroys
        // the object and forgets the name, after which a fresh row can be made if the entry is
        // shown again.
        DebugWatchPanel::HideRow(name);
        return;
    }
    if (ZorvaEngine::Object::op_Implicit(valueText))
        valueText->set_text(entry->ValueText);
}

DebugWatchPanel::DebugWatchPanel()
    : groupButtons(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::UI::Button*>>()),
      rows(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, DebugWatchRow*>>()),
      scratch(Tarvik::New<Tarvik::List<Tarvik::String*>>())
{
}

void DebugWatchPanel::Awake()
{
    s_Panel = this;
    // The font comes first because CreateButton, used while the canvas is built, reads s_Font.
    s_Font = Tarvik::As<ZorvaEngine::Font>(
        ZorvaEngine::Resources::GetBuiltinResource(Tarvik::TypeOf<ZorvaEngine::Font>(), PanelText(kFontName)));
    BuildCanvas();
    DebugWatch* watch = DebugWatch::get_Instance();
    // Needs the finished canvas, since it works on the buttons and groups that BuildCanvas stores.
    SetCollapsed(watch->StartCollapsed);
    // Passes the watch's own setting back to it, mainly to give the logs button its colour. As a
    // side effect, log entries gathered up to now are dropped.
    SetIgnoreLogs(watch->IgnoreLogs);
}

// Builds two branches under one canvas root: the band, holding the group grid above the rows, and
// the column of command buttons. Parts that later methods need are kept in fields: both canvas
// groups, the grid, the rows' container, four of the buttons and the logs button's image.
void DebugWatchPanel::BuildCanvas()
{
    using namespace ZorvaEngine::UI;
    DebugWatch* watch = DebugWatch::get_Instance();

    GameObject* root = NewChild(kCanvasObject, get_gameObject());
    root->get_transform()->SetAsFirstSibling();
    auto* canvas = root->AddComponent<ZorvaEngine::Canvas>();
    canvas->set_sortingOrder(kSortingOrder);
    canvas->set_renderMode(ZorvaEngine::RenderMode::ScreenSpaceOverlay);
    canvas->set_pixelPerfect(true);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_screenMatchMode(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    scaler->set_matchWidthOrHeight(0.7f);
    scaler->set_referencePixelsPerUnit(100);
    // This group covers the band and the command buttons alike, so its alpha fades the whole
    // overlay when collapsed.
    rootGroup = root->AddComponent<ZorvaEngine::CanvasGroup>();
    root->AddComponent<GraphicRaycaster>();

    GameObject* panel = NewChild(kPanelObject, root);
    panel->AddComponent<ContentSizeFitter>()->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* panelLayout = panel->AddComponent<VerticalLayoutGroup>();
    panelLayout->set_childForceExpandWidth(true);
    panelLayout->set_childForceExpandHeight(true);
    // The right padding keeps the band's content clear of the command buttons: their side of 60
    // plus the column's right padding of 5 makes 65. Change it together with kCommandButtonSide.
    panelLayout->set_padding(Padding(0, 65, 0, 0));
    AddGraphic<Image>(panel)->set_color(watch->BackgroundColour);
    // A second group for the band alone. SetCollapsed stops it from blocking touches, while the
    // command column beside it stays clickable, which the button that expands the panel again
    // depends on.
    panelGroup = panel->AddComponent<ZorvaEngine::CanvasGroup>();
    RectTransform* panelRect = RectOf(panel);
    // A band across the top whose height follows its content.
    panelRect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 0, 0);
    // The anchors span the full width of the top edge and the pivot is the top-left corner, so the
    // band grows downwards as rows are added.
    panelRect->set_anchorMin(Vector2(0, 1));
    panelRect->set_anchorMax(Vector2(1, 1));
    panelRect->set_pivot(Vector2(0, 1));
    panelRect->set_anchoredPosition(Vector2(0, 0));

    GameObject* grid = NewChild(kGroupsObject, panel);
    auto* gridLayout = grid->AddComponent<GridLayoutGroup>();
    gridLayout->set_padding(Padding(5, 5, 5, 5));
    gridLayout->set_cellSize(Vector2(100, 40));
    gridLayout->set_spacing(Vector2(4, 4));
    groupGrid = RectOf(grid);
    groupGrid->set_pivot(Vector2(0, 1));

    GameObject* rowsObject = NewChild(kRowsObject, panel);
    auto* rowsLayout = rowsObject->AddComponent<VerticalLayoutGroup>();
    rowsLayout->set_padding(Padding(5, 5, 0, 5));
    rowsLayout->set_spacing(3);
    NoForceExpand(rowsLayout);
    rowsContainer = RectOf(rowsObject);
    rowsContainer->set_pivot(Vector2(0, 1));

    GameObject* column = NewChild(kButtonsObject, root);
    auto* columnLayout = column->AddComponent<VerticalLayoutGroup>();
    columnLayout->set_padding(Padding(5, 5, 5, 5));
    columnLayout->set_spacing(3);
    columnLayout->set_childAlignment(ZorvaEngine::TextAnchor::UpperRight);
    NoForceExpand(columnLayout);
    // Fitted in both directions, the column is just as large as its active buttons, and the pivot
    // and anchors below pin it to the top-right corner.
    auto* columnFit = column->AddComponent<ContentSizeFitter>();
    columnFit->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    columnFit->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* columnRect = RectOf(column);
    columnRect->set_pivot(Vector2(1, 1));
    columnRect->set_anchorMin(Vector2(1, 1));
    columnRect->set_anchorMax(Vector2(1, 1));
    columnRect->set_anchoredPosition(Vector2(0, 0));

    using Call = ZorvaEngine::Events::EventCallback;
    // Paired by index with kCommands, so both lists must keep the same order; the loop also relies
    // on entry 0 being the collapse button and entry 2 the logs button.
    Call* calls[5] = {Call::Create<Call>(this, &DebugWatchPanel::ToggleCollapsed),
                      Call::Create<Call>(this, &DebugWatchPanel::ClearWatch),
                      Call::Create<Call>(this, &DebugWatchPanel::ToggleIgnoreLogs),
                      Call::Create<Call>(this, &DebugWatchPanel::AllGroupsOn),
                      Call::Create<Call>(this, &DebugWatchPanel::AllGroupsOff)};
    for (int i = 0; i < 5; ++i)
    {
        Button* button = CreateButton(PanelText(kCommands[i][0]), PanelText(kCommands[i][1]), Color(1, 1, 1, 0.5f));
        GameObject* go = button->get_gameObject();
        // CreateButton returns a button without a parent, so placing it is left to the caller.
        go->get_transform()->SetParent(column->get_transform(), false);
        RectOf(go)->set_pivot(Vector2(1, 1));
        auto* size = go->AddComponent<LayoutElement>();
        size->set_minWidth(kCommandButtonSide);
        size->set_minHeight(kCommandButtonSide);
        button->get_onClick()->AddListener(calls[i]);
        // The collapse button is left out because it must stay visible to expand the panel again;
        // buttons 1 to 4 land in slots 0 to 3, which SetCollapsed hides.
        if (i > 0)
            commandButtons[i - 1] = RectOf(go);
        if (i == 2)
            ignoreLogsImage = go->GetComponent<Image>();
    }
    ZorvaEngine::Canvas::RefreshCanvasesNow();
}

// Being static, it takes the font from s_Font and so must not be used before Awake has loaded it.
// The new button has no parent yet; the name goes to the object and the label to its text.
ZorvaEngine::UI::Button* DebugWatchPanel::CreateButton(Tarvik::String* name, Tarvik::String* label, Color colour)
{
    using namespace ZorvaEngine::UI;
    GameObject* go = ControlFactory::CreateChild(name, nullptr);
    AddGraphic<Image>(go)->set_color(colour);
    auto* button = go->AddComponent<Button>();
    GameObject* labelObject = NewChild(kLabelObject, go);
    Text* text = AddGraphic<Text>(labelObject);
    text->set_text(label);
    text->set_font(s_Font);
    text->set_fontSize(kButtonFontSize);
    text->set_color(Color(0, 0, 0, 1));
    text->set_alignment(ZorvaEngine::TextAnchor::MiddleCenter);
    RectTransform* rect = RectOf(labelObject);
    // Anchors at opposite corners with zero offsets stretch the label over the whole button,
    // whatever size a layout gives it later.
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_offsetMin(Vector2(0, 0));
    rect->set_offsetMax(Vector2(0, 0));
    return button;
}

void DebugWatchPanel::SetCollapsed(bool collapsed)
{
    // Update reads this flag: group buttons are not synced while collapsed and catch up on the
    // first update after expanding. Rows are not touched here and remain visible, only fainter.
    Collapsed = collapsed;
    for (RectTransform* button : commandButtons)
        if (ZorvaEngine::Object::op_Implicit(button))
            button->get_gameObject()->SetActive(!collapsed);
    if (ZorvaEngine::Object::op_Implicit(groupGrid))
        groupGrid->get_gameObject()->SetActive(!collapsed);
    // Collapsed, touches pass through the band to the game.
    if (ZorvaEngine::Object::op_Implicit(panelGroup))
        panelGroup->set_blocksRaycasts(!collapsed);
    if (ZorvaEngine::Object::op_Implicit(rootGroup))
        rootGroup->set_alpha(collapsed ? DebugWatch::get_Instance()->CollapsedAlpha : 1.0f);
}

void DebugWatchPanel::SetIgnoreLogs(bool ignore)
{
    DebugWatch::SetIgnoreLogs(ignore);
    if (ZorvaEngine::Object::op_Implicit(ignoreLogsImage))
        ignoreLogsImage->set_color(ignore ? frameRateColour : Color(1, 1, 1, 0.5f));
    // Nothing to add when logs are wanted again: the next error or warning brings its group back
    // through Watch, and SyncGroupButtons then makes the button.
    if (!ignore)
        return;
    // Removed here at once, because SyncGroupButtons, which drops buttons of vanished groups, does
    // not run while the panel is collapsed. Rows need no such step: their entries are gone, so
    // they hide themselves.
    for (const char* name : {DebugWatch::kErrorGroup, DebugWatch::kWarningGroup})
    {
        Tarvik::String* group = PanelText(name);
        ZorvaEngine::UI::Button* button = nullptr;
        if (groupButtons->TryGetValue(group, button))
        {
            ZorvaEngine::Object::Destroy(button->get_gameObject());
            groupButtons->Remove(group);
        }
    }
}

void DebugWatchPanel::ToggleIgnoreLogs()
{
    // Flips the watch's setting, not a copy held by the panel, so a change made directly through
    // DebugWatch is respected.
    SetIgnoreLogs(!DebugWatch::get_Instance()->IgnoreLogs);
}

void DebugWatchPanel::AllGroupsOn()
{
    // Only the flags change here; SyncRows then creates the rows that are missing.
    DebugWatch::SetAllGroups(true);
}

void DebugWatchPanel::AllGroupsOff()
{
    // Rows notice the cleared flags in their own Update and hide themselves.
    DebugWatch::SetAllGroups(false);
}

void DebugWatchPanel::ClearWatch()
{
    // Empties the watch's tables, and rows and group buttons follow through the regular syncing.
    // Entries still being reported come back with their next Watch call, their groups shown.
    DebugWatch::Clear();
}

// Gives both the text colour of rows and the starting colour of group buttons; a group without a
// colour of its own is white.
Color DebugWatchPanel::GroupColour(Tarvik::String* group)
{
    if (IsGroup(group, DebugWatch::kFrameRateGroup))
        return frameRateColour;
    if (IsGroup(group, DebugWatch::kWarningGroup))
        return warningColour;
    if (IsGroup(group, DebugWatch::kErrorGroup))
        return errorColour;
    return Color(1, 1, 1, 1);
}

void DebugWatchPanel::ToggleGroup(Tarvik::String* group)
{
    DebugWatch* watch = DebugWatch::get_Instance();
    const bool shown = !watch->IsShown(group);
    // Stored before the button is looked up, so the group switches even when it has no live button
    // to tint. An unknown group counts as hidden and is therefore added as shown.
    watch->groups->Set(group, shown);
    ZorvaEngine::UI::Button* button = nullptr;
    if (!groupButtons->TryGetValue(group, button) || !ZorvaEngine::Object::op_Implicit(button))
        return;
    Color tint = GroupColour(group);
    // Halves the three colour parts but not alpha, which the next step sets to 0.6 in both cases.
    // Errors at (1, 0.4, 0.4) become (0.5, 0.2, 0.2) when hidden.
    if (!shown)
        tint = Color(tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, tint.a);
    tint.a = 0.6f;
    button->get_gameObject()->GetComponent<ZorvaEngine::UI::Image>()->set_color(tint);
}

void DebugWatchPanel::HideRow(Tarvik::String* name)
{
    DebugWatchRow* row = nullptr;
    // Does nothing when there is no live panel or no such row, so a row may call it without
    // checking.
    if (ZorvaEngine::Object::op_Implicit(s_Panel) && s_Panel->rows->TryGetValue(name, row) &&
        ZorvaEngine::Object::op_Implicit(row))
        row->get_gameObject()->SetActive(false);
}

void DebugWatchPanel::Update()
{
    // Runs even when collapsed, because the rows stay on screen then.
    SyncRows();
    if (!Collapsed)
        SyncGroupButtons();
}

void DebugWatchPanel::SyncRows()
{
    DebugWatch* watch = DebugWatch::get_Instance();
    for (auto& entry : *watch->entries)
    {
        // A row that was deactivated but not yet cleared away still counts as present, so its
        // replacement is made in a later update at the earliest.
        if (rows->ContainsKey(entry.key) || !watch->IsShown(entry.value->Group))
            continue;
        // The entry's key becomes the object's name, which is how the row finds its entry again;
        // renaming the object would cut that link.
        GameObject* go = ControlFactory::CreateChild(entry.key, rowsContainer->get_gameObject());
        auto* row = go->AddComponent<DebugWatchRow>();
        const Color tint = GroupColour(entry.value->Group);
        row->SetColour(tint.r, tint.g, tint.b, tint.a);
        rows->Set(entry.key, row);
        SortPending = true;
    }
    // Walks the container's children rather than the table, so an inactive object is cleared away
    // even if its name is no longer listed or now stands for another row.
    ZorvaEngine::Transform* container = rowsContainer;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        GameObject* child = container->GetChild(i)->get_gameObject();
        if (child->get_activeSelf())
            continue;
        Tarvik::String* name = child->get_name();
        DebugWatchRow* row = nullptr;
        // Destroyed at the end of the frame: only the row it still stands for is forgotten.
        if (rows->TryGetValue(name, row) && row != nullptr && row->get_gameObject() == child)
            rows->Remove(name);
        ZorvaEngine::Object::Destroy(child);
        SortPending = true;
    }
    // One routine at a time is enough: it reads the rows only after its wait, so rows added in the
    // meantime are sorted as well.
    if (SortPending && !m_SortRunning)
    {
        m_SortRunning = true;
        StartCoroutine(static_cast<Tarvik::IEnumerator*>(SortRoutine()));
    }
}

void DebugWatchPanel::SyncGroupButtons()
{
    DebugWatch* watch = DebugWatch::get_Instance();
    bool changed = false;
    for (auto& group : *watch->groups)
    {
        // Default gets no button of its own, though the commands that switch all groups still
        // reach it. Log groups are skipped while logs are ignored, even if something puts them
        // back in the table.
        if (groupButtons->ContainsKey(group.key) || IsGroup(group.key, DebugWatch::kDefaultGroup) ||
            (watch->IgnoreLogs && DebugWatch::IsLogGroup(group.key)))
            continue;
        ZorvaEngine::UI::Button* button = CreateButton(group.key, group.key, GroupColour(group.key));
        button->get_transform()->SetParent(groupGrid, false);
        button->get_transform()->set_localScale(ZorvaEngine::Vector3(1, 1, 1));
        auto* toggle = Tarvik::New<DebugWatchGroupToggle>();
        toggle->panel = this;
        toggle->group = group.key;
        button->get_onClick()->AddListener(
            ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
                toggle, &DebugWatchGroupToggle::Run));
        groupButtons->Set(group.key, button);
        changed = true;
    }
    // Keys of buttons whose group has vanished, after Clear for instance, are collected first,
    // because the table cannot be changed while it is walked.
    scratch->Clear();
    for (auto& button : *groupButtons)
        if (!watch->groups->ContainsKey(button.key))
            scratch->Add(button.key);
    for (int32_t i = 0; i < scratch->Count(); ++i)
    {
        ZorvaEngine::UI::Button* button = (*groupButtons)[(*scratch)[i]];
        if (ZorvaEngine::Object::op_Implicit(button))
            ZorvaEngine::Object::Destroy(button->get_gameObject());
        groupButtons->Remove((*scratch)[i]);
        changed = true;
    }
    // Reordering moves every button, so it is done only when one was added or removed.
    if (!changed)
        return;
    std::vector<std::pair<std::string, ZorvaEngine::UI::Button*>> order;
    for (auto& button : *groupButtons)
        order.emplace_back(button.key->ToUtf8(), button.value);
    // Each button in turn is moved to the front, so the last one sorted ends up first: AI, FPS,
    // Errors, Warnings appears as Warnings, Errors, FPS, AI. That is the same group order as the
    // rows have.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return ButtonOrder(a.first, b.first); });
    for (auto& [name, button] : order)
        if (ZorvaEngine::Object::op_Implicit(button))
            button->get_transform()->SetAsFirstSibling();
}

Tarvik::Enumerator DebugWatchPanel::SortRoutine()
{
    // Sorting waits until the routine is resumed, so that additions and removals made together are
    // handled by one pass.
    co_yield nullptr;
    DebugWatch* watch = DebugWatch::get_Instance();
    // Default has no button, so it is put in by hand; the other groups are taken from the button
    // table.
    std::vector<std::string> groupOrder{DebugWatch::kDefaultGroup};
    for (auto& button : *groupButtons)
        groupOrder.push_back(button.key->ToUtf8());
    std::sort(groupOrder.begin(), groupOrder.end(), RowGroupOrder);
    std::vector<std::string> rowNames;
    for (auto& row : *rows)
        rowNames.push_back(row.key->ToUtf8());
    // Plain byte order: capitals come before small letters, and a name "10" before "9".
    std::sort(rowNames.begin(), rowNames.end());
    // Counts placed rows only, so positions have no gaps. With "Frame rate" in FPS and "hp" and
    // "ammo" in Default, FPS comes first: "Frame rate" gets 0, "ammo" 1 and "hp" 2. A row matches
    // just one group and is placed once.
    int32_t index = 0;
    for (const std::string& group : groupOrder)
        for (const std::string& name : rowNames)
        {
            Tarvik::String* key = Tarvik::String::New(name);
            DebugWatchEntry* entry = nullptr;
            DebugWatchRow* row = nullptr;
            // Names can outlive their entries for a moment, so both tables are asked again and a
            // row without an entry or a live object is passed over.
            if (!watch->entries->TryGetValue(key, entry) || !IsGroup(entry->Group, group.c_str()) ||
                !rows->TryGetValue(key, row) || !ZorvaEngine::Object::op_Implicit(row))
                continue;
            row->get_transform()->SetSiblingIndex(index++);
        }
    // Nothing is yielded between reading the rows and this point, so clearing the flags cannot
    // lose a request made in between.
    SortPending = false;
    m_SortRunning = false;
}
} // namespace Game

TARVIK_REGISTER(Game::DebugWatchGroupToggle, Game::kGameImage, "Game", "DebugWatchGroupToggle")
{
    r.Method("Run", &Game::DebugWatchGroupToggle::Run);
}

TARVIK_REGISTER(Game::DebugWatchRow, Game::kGameImage, "Game", "DebugWatchRow")
{
    using Game::DebugWatchRow;
    r.Field("valueText", &DebugWatchRow::valueText);
    r.Field("nameText", &DebugWatchRow::nameText);
    r.Field("colour", &DebugWatchRow::colour);
    r.Method("SetColour", &DebugWatchRow::SetColour);
    r.Method("get_Colour", &DebugWatchRow::get_Colour);
    r.Method("Start", &DebugWatchRow::Start);
    r.Method("Update", &DebugWatchRow::Update);
}

TARVIK_REGISTER(Game::DebugWatchPanel, Game::kGameImage, "Game", "DebugWatchPanel")
{
    using Game::DebugWatchPanel;
    r.Field("Collapsed", &DebugWatchPanel::Collapsed);
    r.Field("SortPending", &DebugWatchPanel::SortPending);
    r.Method("Awake", &DebugWatchPanel::Awake);
    r.Method("Update", &DebugWatchPanel::Update);
    // The list includes the methods that BuildCanvas binds to the command buttons; the private
    // building, syncing and sorting steps are left out.
    r.Method("SetCollapsed", &DebugWatchPanel::SetCollapsed);
    r.Method("ToggleCollapsed", &DebugWatchPanel::ToggleCollapsed);
    r.Method("SetIgnoreLogs", &DebugWatchPanel::SetIgnoreLogs);
    r.Method("ToggleIgnoreLogs", &DebugWatchPanel::ToggleIgnoreLogs);
    r.Method("AllGroupsOn", &DebugWatchPanel::AllGroupsOn);
    r.Method("AllGroupsOff", &DebugWatchPanel::AllGroupsOff);
    r.Method("ClearWatch", &DebugWatchPanel::ClearWatch);
    r.Method("ToggleGroup", &DebugWatchPanel::ToggleGroup);
}
