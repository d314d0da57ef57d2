#pragma once
// What the two dropdown controls (this package's and the text package's) do alike with the list they open:
// the template check and its canvas set-up, the canvas the list opens on, the rows' measure, links and
// placement, the flip that keeps the list on its canvas, and the full-screen blocker behind it. The controls
// keep their own fields and row components; these helpers take what they need as arguments. Main thread only.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/UI/Canvas.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class Image;
class Toggle;

namespace DropdownList
{
// The list canvas sorts above everything; the blocker sits right under it.
constexpr int32_t kListSortingOrder = 30000;
constexpr float kFadeTime = 0.15f;
inline constexpr const char* kListName = "Dropdown List";
inline constexpr const char* kBlockerName = "Blocker";
inline constexpr const char* kValueMarker = "Dropdown.value";

// Where the rows of the content go: the item template's offsets from the content's edges and its size.
struct RowMetrics
{
    Vector2 offsetMin;
    Vector2 offsetMax;
    Vector2 itemSize;
};

// Activates the template and looks for the toggle every row is cloned from; logs the first fault and
// deactivates the template again when there is one. The item text and image (either may be null) must lie
// on that toggle's object or below it. Returns the toggle, or null when the template is unusable.
Toggle* CheckTemplate(Object* dropdown, RectTransform* templateRect, Component* itemText, Component* itemImage);
// Gives a checked template its own sorting canvas, raycaster and canvas group, then deactivates it.
void PrepareTemplate(GameObject* templateObject);

// The canvas the list and the blocker belong to: the nearest root canvas above `from`, else the farthest
// canvas; null without any.
Canvas* FindRootCanvas(Component* from);

RowMetrics MeasureRows(RectTransform* content, RectTransform* itemTemplate);
// Both toggles navigate explicitly to each other: down and right from the previous one, up and left back.
void LinkRows(Toggle* previous, Toggle* current);
// The content's height for `rowCount` rows; a list taller than its content shrinks to it.
void FitList(RectTransform* list, RectTransform* content, const RowMetrics& metrics, int32_t rowCount);
// Mirrors the list's layout on each axis where a corner would leave the root canvas's rectangle.
void KeepOnCanvas(RectTransform* list, Canvas* rootCanvas);
// Row `index` of `count`, bottom-anchored, the first option on top.
void PlaceRow(RectTransform* row, const RowMetrics& metrics, int32_t index, int32_t count);

// The row's option index: its place among its siblings after the inactive item template; -1 when none.
int32_t OptionIndexOf(Toggle* toggle);
// "Item <index>" with ": <text>" when the option has a text.
Tarvik::String* RowName(int32_t index, Tarvik::String* text);
// Shows a sprite in an image, which is drawn only while the sprite is live.
void ShowSprite(Image* image, Sprite* sprite);

// The invisible full-screen button under the list that closes it when touched anywhere else.
GameObject* NewBlocker(Canvas* rootCanvas, GameObject* list, Events::EventCallback* onClick);
} // namespace DropdownList
} // namespace ZorvaEngine::UI
