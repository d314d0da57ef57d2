#pragma once
// The chapter maps of the sample data as resource prefabs: "Maps/Chapter0" and "Maps/Chapter1" (a background,
// path nodes, level placeholders, chest views and the home and second anchors), the level buttons, the player's
// marker, the chest bar and the reward strip. Flat colours on small sprites of their own; the numbers below
// place everything and the player tests read them to find the map on screen (canvas units from the screen's
// centre, y up, on the game UI's 1080 x 1920 reference canvas).

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace game_map
{
constexpr float kButtonSide = 180.0f;
// The level's number over the button's face.
constexpr int32_t kLabelSize = 72;
// Level n of chapter 0 stands at kLevelPositions[n - 1].
constexpr float kLevelPositions[5][2] = {{-250, -600}, {200, -300}, {-200, 0}, {250, 300}, {0, 600}};
constexpr float kOpenColour[3] = {0.30f, 0.70f, 0.95f};
constexpr float kLockedColour[3] = {0.45f, 0.45f, 0.50f};
constexpr float kCurrentColour[3] = {1.00f, 0.55f, 0.10f};
// Three stars in a row above each button.
constexpr float kStarSide = 40.0f;
constexpr float kStarY = 115.0f;
constexpr float kStarXs[3] = {-50, 0, 50};
constexpr float kStarColour[3] = {1.00f, 0.90f, 0.20f};
constexpr float kBackgroundColour[3] = {0.18f, 0.42f, 0.22f};
// The path's nodes between the levels: lit once the player's progress has passed them.
constexpr float kNodeReachedColour[3] = {1.00f, 0.95f, 0.60f};
constexpr float kNodeUnreachedColour[3] = {0.10f, 0.25f, 0.12f};
// The marker's picture, standing kMarkerLift above its level's button.
constexpr float kMarkerSide = 90.0f;
constexpr float kMarkerLift = 210.0f;
constexpr float kMarkerColour[3] = {0.85f, 0.20f, 0.75f};
// The avatar catalogue "Map/Avatars": avatar i (id i) is a flat picture of kAvatarColours[i]. Avatar 0 has the
// marker's own colour, so that the default avatar looks as the marker did before one was chosen.
constexpr int32_t kAvatarCount = 3;
constexpr float kAvatarColours[kAvatarCount][3] = {
    {0.85f, 0.20f, 0.75f}, {0.15f, 0.80f, 0.85f}, {0.95f, 0.45f, 0.10f}};
// Each avatar's character for the battle HUD ("Map/Characters/Avatar<i>"): a kCharacterSide square graphic over
// the "character" skeleton in its skin "avatar<i>", a body of the avatar's colour (kCharacterBody wide) with a
// face (kCharacterFace wide, kCharacterFaceY above the body's centre) whose colour names the animation playing,
// by the HUD's reaction index: happy, cheer, idle, rest, worried, laugh, sad, victory, wave. The texels of
// "skeletons/character.png" hold these colours.
constexpr const char* kCharacterSkeleton = "character";
constexpr float kCharacterSide = 140.0f;
constexpr float kCharacterBody = 120.0f;
constexpr float kCharacterFace = 64.0f;
constexpr float kCharacterFaceY = 6.0f;
constexpr uint8_t kCharacterBodyColours[kAvatarCount][3] = {{217, 51, 191}, {38, 204, 217}, {242, 115, 26}};
constexpr uint8_t kCharacterFaceColours[9][3] = {{255, 230, 0},   {255, 140, 0},  {120, 200, 255},
                                                 {230, 230, 230}, {150, 90, 200}, {0, 220, 120},
                                                 {40, 60, 200},   {200, 30, 30},  {120, 80, 40}};
constexpr float kChest[4] = {330, -520, 140, 140};
constexpr float kChestColour[3] = {0.55f, 0.35f, 0.15f};
constexpr float kHomeAnchor[4] = {0, -860, 240, 90};
// Right of the last level: the home screen's energy bar covers the top middle.
constexpr float kSecondAnchor[4] = {380, 600, 240, 90};
constexpr float kAnchorColour[3] = {0.40f, 0.25f, 0.60f};
// The path's sparkles: small soft dots of kPathParticleColour, kPathParticleSizes wide, that twinkle in place
// along the path. They are born over the kPathWidth x kPathHeight rectangle about the map's centre and kept only
// on the path's band: within kPathBand of the polyline through the levels' places (the path's nodes lie halfway
// between them), fading out over its outer kPathBandFade. Along the band the clip channel grows with the path's
// progress (level n at (n - 0.5) / levels, the node after it at n / levels), so that ChapterMapView.SetProgress's
// clip leaves only the path ahead sparkling. A camera of the map's own draws them on layer kPathParticleLayer
// into a texture that the map shows under its path's nodes.
constexpr float kPathWidth = 600.0f;
constexpr float kPathHeight = 1300.0f;
constexpr float kPathBand = 40.0f;
constexpr float kPathBandFade = 16.0f;
constexpr float kPathParticleSizes[2] = {7.0f, 15.0f};
constexpr float kPathParticleColour[3] = {0.80f, 1.00f, 0.92f};
constexpr int32_t kPathParticleLayer = 9;
// Chapter 0's comic pages: page p belongs to level kComicLevels[p]; its panels stand side by side across the
// page's middle and appear after their delays.
constexpr int32_t kComicLevels[2] = {2, 3};
constexpr float kComicPanelSide = 300.0f;
constexpr float kComicPanelXs[3] = {-340, 0, 340};
constexpr float kComicPanelDelays[3] = {0.0f, 1.0f, 2.0f};
constexpr float kComicPanelColours[2][3][3] = {{{0.85f, 0.20f, 0.20f}, {0.20f, 0.75f, 0.30f}, {0.20f, 0.35f, 0.90f}},
                                               {{0.95f, 0.80f, 0.15f}, {0.70f, 0.25f, 0.80f}, {0.15f, 0.80f, 0.80f}}};
} // namespace game_map

// Chapter n's comic as its content bundle holds it: the comic asset first, then the page prefabs (chapter 0:
// pages of levels 2 and 3, three flat panels each, fading in one after another; other chapters none) with their
// parts, textures and sprites. Every object made is appended to `objects` for the caller to write, and the ones
// that own the rest to `owners` for the caller to destroy, also on a failure (false with `error`).
bool MakeChapterComicsObjects(const std::vector<std::pair<int64_t, Object*>>& scripts, int32_t chapter,
                              std::vector<Object*>& objects, std::vector<Object*>& owners, std::string& error);

namespace Game
{
class AvatarCatalogue;
}

// Appends the avatar catalogue, its sprites and its characters (their skeleton data made by `skeletons` from
// "<content>/skeletons", drawn with the sprite shader) to the resources' assets (every build has it: the
// profile editor and the battle HUD of the first scene bind it); false with `error` when a script class is not
// listed or the skeleton's files cannot be read.
bool MakeAvatarCatalogue(const std::vector<std::pair<int64_t, Object*>>& scripts, Shader* spriteShader,
                         const std::string& content, SampleSkeleton& skeletons, std::vector<GameSettingsAsset>& assets,
                         std::string& error);
// The catalogue among the resources' assets, or null.
Game::AvatarCatalogue* FindAvatarCatalogue(const std::vector<GameSettingsAsset>& assets);

// Appends the prefabs and their sprites to the resources' assets, the level buttons' labels in `font` (the
// built-in font), the path's sparkles drawn with `particleShader`; false with `error` when a script class is not
// listed or there is no font or shader.
bool MakeMapPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Object* font, Shader* particleShader,
                    std::vector<GameSettingsAsset>& assets, std::string& error);
