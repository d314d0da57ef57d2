#pragma once
// The battle in the player's data. The level's set-up asks the resources for one element view prefab per
// element id ("Board/Elements/<id>"): for each piece colour a game object on the board layer with the game's
// element view and a box collider that presses hit, over the board's element skeleton in the colour's skin
// (drawn from the piece's picture on the board sheet). Under the pieces, each cell's view
// ("Board/Cells/Cell": a flat tile a little smaller than the cell, so that the backdrop shows between cells) and
// the backdrop ("Board/Backdrop": the board's background inside a two-colour frame), each on a sorting layer of
// its own below the pieces' "Default"; the tag manager lists the battle's sorting layers. The level's enemy
// ("Board/Elements/ElementKind2") is the game's skeletal unit view over the sample unit skeleton, and its health
// bar ("Attachments/UnitHealthBar") a slider on a world-space canvas of its own: a dark frame and a green fill
// growing from the left. The spanning barrier ("Board/Elements/ElementKind16") is the game's sprite barrier view
// with its body and end cap; the counter ("Board/Elements/ElementKind10") the game's counter view with its label,
// and the value unit ("Board/Elements/ElementKind8") the game's value view, likewise.
// The 2 x 2 boss ("Board/Elements/BossKind101") is the game's plain multi-cell view over the sample boss skeleton,
// with the health bar its prefab carries. The special piece a line of four leaves ("Board/Elements/ElementKind9")
// shows the round piece of the colour its set-up names under a white mark. The bars' and units' floating numbers
// ("Effects/DamageNumber" and the rest) are canvas texts over the effects' layer. The swap's, the matches' and the
// bonus throws' effects ("Effects/Swap", "Effects/MatchSmall", "Effects/MatchLarge", "Effects/Throw") are flat
// bars over the effects' layer, the closing bonus's token ("Board/Effects/BonusToken") a flat square there.
// Views that no sample level reaches are flat squares too: the multiplier element
// ("Board/Elements/MultiplierElement"), the aim's target marker ("Markers/TargetMarker") and the unit projectile
// ("Effects/UnitProjectile"); the board-views scene takes them from the pool the way the board does.
// The art is flat colours from one small swatch texture. The battle scene holds the board's own main camera:
// orthographic, framed and moved by the board's camera steps, drawing only the board layer over a
// solid background, with the 2D raycaster through which presses reach the element views.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Material;
class Object;
class SampleSkeleton;
class Shader;
class TagManager;

namespace battle_scene
{
// The scene's name in the build's scene list ("Assets/Scenes/Battle.zorva"), which the game flow loads.
constexpr const char* kSceneName = "Battle";
// The layer of the board's views: the only one the battle camera draws and its raycaster hits.
constexpr int32_t kBoardLayer = 8;
// The tutorial overlay's two named layers, clear of the board's.
constexpr uint32_t kTutorialOverlayLayer = 10;
constexpr uint32_t kTutorialMapLayer = 11;
constexpr float kBackground[3] = {0.08f, 0.08f, 0.12f};
// The side of an element's box collider, in cells.
constexpr float kColliderSide = 0.9f;
// The sorting layers, lowest first: the backdrop's and the cells' under the pieces' "Default" (unique ID 0), then
// the layers the board's views move their renderers to.
constexpr const char* kSortingLayers[] = {"Backdrop",     "Cells",        "Default",     "Links",  "LinksOver",
                                          "Units",        "BoardItems",   "Attachments", "Attack", "Effects",
                                          "FocusOverlay", "BoardOverlay", "Tutorial"};
// The tutorial's looks: the shade's opacity over a cell, the frame's bar width, the hand's square and its colour.
constexpr float kShadeAlpha = 0.7f;
constexpr float kFrameEdge = 0.08f;
constexpr float kHandSide = 0.36f;
constexpr uint8_t kHandColour[3] = {236, 200, 160};
// The art's flat colours (RGB).
constexpr uint8_t kCellColour[3] = {58, 52, 92};
constexpr uint8_t kBackgroundColour[3] = {30, 36, 64};
constexpr uint8_t kInnerFrameColour[3] = {212, 172, 84};
constexpr uint8_t kOuterFrameColour[3] = {120, 84, 40};
// The bonus carrier a cascade makes has no colour of its own: a flat white square a little smaller than the cell
// on the pieces' layer.
constexpr uint8_t kBonusCarrierColour[3] = {250, 250, 250};
constexpr float kPlainPieceSide = 0.8f;
// A cell tile's side, in cells.
constexpr float kCellSide = 0.94f;
// The backdrop frames the sample levels' 7 by 9 board (cells at x 0 to 6, y 0 to 8) around its centre; its parts'
// sizes, each drawn over the one before.
constexpr float kBoardCentre[2] = {3.0f, 4.0f};
constexpr float kOuterFrameSize[2] = {8.1f, 10.1f};
constexpr float kInnerFrameSize[2] = {7.7f, 9.7f};
constexpr float kBackgroundSize[2] = {7.3f, 9.3f};
// The unit's skeleton stands this far below the unit's point, so that its body (0.8 square, 0.4 above the
// skeleton's root) is centred on the cell.
constexpr float kUnitSkeletonY = -0.4f;
// The health bar: its canvas's size in canvas units and their size in cells; the fill inset in the frame.
constexpr float kBarSize[2] = {100.0f, 16.0f};
constexpr float kBarScale = 0.008f;
constexpr float kBarInset = 2.0f;
constexpr uint8_t kBarFrameColour[3] = {16, 12, 8};
constexpr uint8_t kBarFillColour[3] = {60, 220, 90};
// The spanning barrier (element kind 16 with its kind-6 parts in a row or a column): a flat body over every cell
// of the run but the last, and an end cap, a square of this side, on the last; on the units' layer.
constexpr uint8_t kBarrierBodyColour[3] = {130, 130, 130};
constexpr uint8_t kBarrierCapColour[3] = {210, 210, 200};
constexpr float kBarrierCapSide = 0.6f;
// The counter (element kind 10): a flat square of one of its two looks (its release type 0 or 1) with the hits
// it has left in a white label over it, on a world-space canvas of its own: canvas units, their size in cells,
// and the label's font size.
constexpr uint8_t kCounterColours[2][3] = {{40, 170, 170}, {20, 100, 130}};
constexpr float kCounterSide = 0.8f;
constexpr float kCounterCanvasSize = 100.0f;
constexpr float kCounterCanvasScale = 0.008f;
constexpr float kCounterFontSize = 64.0f;
// The value unit (element kind 8): the counter's square and label, of one look, showing the value it pays.
constexpr uint8_t kValueUnitColour[3] = {200, 60, 110};
// The 2 x 2 boss (element kind 101 on its upper right cell, its kind-6 parts on the other three): the middle of
// its four cells as seen from its own, its skeleton's root below that point so that the body (1.7 by 1.5, its
// middle 0.85 above the root) is centred on the four cells, and its bar at their top edge. The body's and the
// head's flat colours as "<content>/skeletons/boss.png" holds them.
constexpr float kBossCentre[2] = {-0.5f, -0.5f};
constexpr float kBossSkeletonY = -0.85f;
constexpr float kBossBarY = 1.0f;
constexpr uint8_t kBossBodyColour[3] = {150, 50, 40};
constexpr uint8_t kBossHeadColour[3] = {250, 150, 90};
// The special piece a line of four leaves (element kind 9, one prefab for every colour): the round piece of its
// colour with a mark of the bonus carrier's white, a square of this side, over its middle.
constexpr float kSpecialMarkSide = 0.3f;
// The number popups, on the effects' layer in the label's canvas: the damage numbers of a bar in their two
// styles, and the counter's and the value unit's gains; the damage numbers and the counter's hand themselves
// back after kPopupSeconds, the value unit's is handed back by its unit.
constexpr uint8_t kDamageNumberColours[2][3] = {{255, 90, 200}, {150, 255, 255}};
constexpr uint8_t kGainPopupColour[3] = {120, 230, 255};
constexpr float kPopupFontSize = 56.0f;
// The popup's text stands this far above the point it is placed at, in cells.
constexpr float kPopupRaise = 0.3f;
constexpr float kPopupSeconds = 1.0f;
// The board's passing effects, on the effects' layer, each handed back by the step that shows it: the swap's bar
// across the border that the two pieces cross (its long side along the border, unturned for a vertical swap),
// and a square frame around each matched cell (small and large matches in their own colours) and around the cell
// a bonus strike throws its piece from.
constexpr uint8_t kSwapEffectColour[3] = {0, 255, 200};
constexpr uint8_t kMatchEffectColours[2][3] = {{255, 200, 230}, {255, 40, 140}};
constexpr uint8_t kThrowEffectColour[3] = {180, 255, 60};
constexpr float kSwapBarSize[2] = {0.6f, 0.12f};
constexpr float kEffectFrameSide = 0.92f;
constexpr float kEffectFrameEdge = 0.1f;
// The closing bonus's token, which flies from the screen's top left to each piece it marks: a flat square over
// the effects' layer, handed back once it has landed.
constexpr uint8_t kBonusTokenColour[3] = {255, 0, 255};
constexpr float kBonusTokenSide = 0.4f;
// The views no sample level reaches, as the board-views scene shows them: the multiplier element (element kind
// 20, a flat square on the pieces' layer), the aim's target marker on a cell (a flat square on the board items'
// layer) and the unit projectile (a flat square over the effects' layer).
constexpr uint8_t kMultiplierColour[3] = {140, 90, 255};
constexpr uint8_t kTargetMarkerColour[3] = {255, 120, 0};
constexpr uint8_t kProjectileColour[3] = {255, 255, 0};
constexpr float kTargetMarkerSide = 0.5f;
constexpr float kProjectileSide = 0.3f;
} // namespace battle_scene

namespace board_views_scene
{
// The scene's name in the build's scene list ("Assets/Scenes/BoardViews.zorva"); its camera frames the cells
// (0, 0) to (4, 2) around the centre at this orthographic size.
constexpr const char* kSceneName = "BoardViews";
constexpr float kCentre[2] = {2.0f, 1.0f};
constexpr float kOrthographicSize = 5.0f;
} // namespace board_views_scene

// Gives the tag manager the battle's sorting layers, as a project's tag manager stores them.
void AddBattleSortingLayers(TagManager& tags);

// The resources path of the view prefab of the cells of the sample levels, of the board's backdrop, of the
// sample levels' enemy and of a unit's health bar.
std::string CellPrefabPath();
std::string BackdropPrefabPath();
std::string EnemyPrefabPath();
std::string HealthBarPrefabPath();
std::string BarrierPrefabPath();
std::string CounterPrefabPath();
std::string ValueUnitPrefabPath();
std::string BossPrefabPath();
std::string SpecialPiecePrefabPath();
// The resources paths of the swap's effect, the small and the large match's, the bonus throw's and the closing
// bonus's token.
std::string SwapEffectPrefabPath();
std::string MatchEffectPrefabPath(bool large);
std::string ThrowEffectPrefabPath();
std::string BonusTokenPrefabPath();
// The resources paths of the multiplier element's view, the aim's target marker and the unit projectile.
std::string MultiplierPrefabPath();
std::string TargetMarkerPrefabPath();
std::string ProjectilePrefabPath();

// The resources path of the element view prefab of a piece colour (1 to kBoardPieceColours).
std::string ElementPrefabPath(int32_t colourId);
// The resources path of the element view prefab of an element class without colour ("BonusCarrier").
std::string ElementPrefabPath(const char* className);

// The built-in shaders the battle's prefabs draw with: the sprites' (the units' skeletons), the sprite masks', and
// the one that draws only inside masks (the pieces' skeleton, clipped by the backdrop's mask over the board).
struct BattleShaders
{
    Shader* sprite = nullptr;
    Shader* mask = nullptr;
    Shader* insideMask = nullptr;
};

// Appends the battle's art (the swatch texture and its sprites, listed under "Board/Battle/...") and its
// prefabs (the elements', the special piece's, the bonus carrier's, the cell's, the backdrop's, the units', the
// number popups' and the board's effects'): each root listed under its path, its objects unlisted after it.
// Needs the board's sprites among `assets` and the game's scripts listed; false with `error` otherwise. The
// units' skeleton data comes from "<content>/skeletons" through `skeletons`, which owns it until the resources
// are written; its material draws with the sprite shader. The pieces' skeleton ("element") takes the board
// sheet as its page.
bool MakeBattlePrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* spritesDefault,
                       const BattleShaders& shaders, const std::string& content, SampleSkeleton& skeletons,
                       std::vector<GameSettingsAsset>& assets, std::string& error);

// The battle scene's objects (the camera's game object first); false with `error` when a script is missing.
bool MakeBattleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                     std::string& error);

// The board-views scene's objects: a camera like the battle's, framing the scene's cells, and the game's board
// views showcase, which takes the views from the battle's prefabs at start; false with `error` when a script is
// missing.
bool MakeBoardViewsScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                         std::string& error);
