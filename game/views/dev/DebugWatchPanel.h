#pragma once
// Game.DebugWatchPanel draws the debug watch: a canvas built in code at wake (a band across the top with a grid
// of group buttons and a column of rows, five command buttons in the top-right corner) that follows the watch's
// data every frame. Game.DebugWatchRow is one row: the entry's name and value in its group's colour.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class CanvasGroup;
class Font;
class RectTransform;
namespace UI
{
class Button;
class Image;
class Text;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
class DebugWatchRow final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DebugWatchRow, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kNameObject = "Name";
    static constexpr const char* kValueObject = "Value";
    static constexpr int32_t kFontSize = 14;

    DebugWatchRow() = default;

    void SetColour(float r, float g, float b, float a);
    ZorvaEngine::Color get_Colour() { return colour; }
    void Start();
    void Update();

    ZorvaEngine::UI::Text* valueText = nullptr;
    ZorvaEngine::UI::Text* nameText = nullptr;
    ZorvaEngine::Color colour = ZorvaEngine::Color(1, 1, 1, 1);
};

class DebugWatchPanel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DebugWatchPanel, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kCanvasObject = "Debug Watch Canvas";
    static constexpr const char* kPanelObject = "Panel";
    static constexpr const char* kGroupsObject = "Groups";
    static constexpr const char* kRowsObject = "Rows";
    static constexpr const char* kButtonsObject = "Buttons";
    static constexpr const char* kLabelObject = "Label";
    static constexpr const char* kFontName = "Arial.ttf";
    static constexpr int32_t kSortingOrder = 32767;
    static constexpr int32_t kButtonFontSize = 12;
    static constexpr float kCommandButtonSide = 60;
    // The five command buttons: object name and label.
    static constexpr const char* kCommands[5][2] = {
        {"Collapse", "-"}, {"Clear", "Clear"}, {"IgnoreLogs", "Logs"}, {"AllOn", "All on"}, {"AllOff", "All off"}};

    DebugWatchPanel();

    void Awake();
    void Update();
    void SetCollapsed(bool collapsed);
    void ToggleCollapsed() { SetCollapsed(!Collapsed); }
    void SetIgnoreLogs(bool ignore);
    void ToggleIgnoreLogs();
    void AllGroupsOn();
    void AllGroupsOff();
    void ClearWatch();
    // Flips a group's shown state and tints its button: the group colour when shown, halfway to black when not.
    void ToggleGroup(Tarvik::String* group);
    ZorvaEngine::Color GroupColour(Tarvik::String* group);
    // Deactivates the entry's row; the next synchronisation destroys it.
    static void HideRow(Tarvik::String* name);
    static ZorvaEngine::UI::Button* CreateButton(Tarvik::String* name, Tarvik::String* label,
                                                 ZorvaEngine::Color colour);

    ZorvaEngine::RectTransform* groupGrid = nullptr;
    ZorvaEngine::RectTransform* rowsContainer = nullptr;
    ZorvaEngine::RectTransform* commandButtons[4] = {};
    ZorvaEngine::UI::Image* ignoreLogsImage = nullptr;
    ZorvaEngine::CanvasGroup* panelGroup = nullptr;
    ZorvaEngine::CanvasGroup* rootGroup = nullptr;
    bool Collapsed = false;
    bool SortPending = false;
    Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::UI::Button*>* groupButtons;
    Tarvik::Dictionary<Tarvik::String*, DebugWatchRow*>* rows;
    Tarvik::List<Tarvik::String*>* scratch;
    ZorvaEngine::Color frameRateColour = ZorvaEngine::Color(0.4f, 1, 0.6f, 1);
    ZorvaEngine::Color warningColour = ZorvaEngine::Color(0.9f, 0.9f, 0.4f, 1);
    ZorvaEngine::Color errorColour = ZorvaEngine::Color(1, 0.4f, 0.4f, 1);

    static DebugWatchPanel* s_Panel;
    static ZorvaEngine::Font* s_Font;

private:
    void BuildCanvas();
    void SyncRows();
    void SyncGroupButtons();
    Tarvik::Enumerator SortRoutine();

    bool m_SortRunning = false;
};
} // namespace Game
