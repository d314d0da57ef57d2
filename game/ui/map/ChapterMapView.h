#pragma once
// The root of a chapter map prefab: the background, the path drawn from nodes, placeholders where the level
// buttons go, the chest views and the anchors to the other chapters. It turns the placeholders into level
// buttons, announces its buttons, chests and anchors to whoever listens, and draws the player's progress
// along the path: nodes up to the progress point take their reached look, the path's particles are clipped a
// quarter step past it, and a freshly unlocked step is revealed by an animated material value.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class AnimationCurve;
class Camera;
class GameObject;
class ParticleSystem;
class Transform;
namespace U2D
{
class SpriteAtlas;
}
namespace UI
{
class Graphic;
}
} // namespace ZorvaEngine

namespace Game
{
class LevelButton;
class MapAnchorPoint;
class MapChestView;

class ChapterInfo final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterInfo, Tarvik::Object)

public:
    int32_t chapterNumber = 0;
    int32_t lastLevelNumber = 0;
    int32_t pathSteps = 1;
};

class MapPathNode final : public Tarvik::Object
{
    TARVIK_CLASS(MapPathNode, Tarvik::Object)

public:
    ZorvaEngine::GameObject* get_ReachedObject() { return reachedObject; }
    ZorvaEngine::GameObject* get_UnreachedObject() { return unreachedObject; }
    float get_Threshold() { return threshold; }
    // The reached object's graphic, fetched on first use.
    ZorvaEngine::UI::Graphic* get_Graphic();

    ZorvaEngine::GameObject* reachedObject = nullptr;
    ZorvaEngine::GameObject* unreachedObject = nullptr;
    float threshold = 0;
    ZorvaEngine::UI::Graphic* graphic = nullptr;
};

// A particle system whose shape module may clip its births with a texture, and that texture's name.
class ParticleShapeTexture final : public Tarvik::Object
{
    TARVIK_CLASS(ParticleShapeTexture, Tarvik::Object)

public:
    ParticleShapeTexture() = default;
    explicit ParticleShapeTexture(ZorvaEngine::ParticleSystem* system);
    void ClearTexture();
    // Whether the atlas packs a sprite of the texture's name; false without a texture.
    bool IsInAtlas(ZorvaEngine::U2D::SpriteAtlas* atlas);

    ZorvaEngine::ParticleSystem* particles = nullptr;
    Tarvik::String* textureName = nullptr;
};

class ChapterMapView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ChapterMapView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kSpecialMarker = "Special";
    static constexpr const char* kButtonPath = "Map/LevelButton";
    static constexpr const char* kSpecialButtonPath = "Map/SpecialLevelButton";
    static constexpr const char* kProgressProperty = "_Progress";
    static constexpr const char* kPreviousProperty = "_PreviousProgress";
    static constexpr const char* kRevealProperty = "_Reveal";
    static constexpr float kRevealSeconds = 5.0f;

    ChapterMapView();

    void add_ChestViewAnnounced(Tarvik::Action<MapChestView*>* h) { Tarvik::AddHandler(ChestViewAnnounced, h); }
    void remove_ChestViewAnnounced(Tarvik::Action<MapChestView*>* h) { Tarvik::RemoveHandler(ChestViewAnnounced, h); }
    void add_AnchorAnnounced(Tarvik::Action<MapAnchorPoint*>* h) { Tarvik::AddHandler(AnchorAnnounced, h); }
    void remove_AnchorAnnounced(Tarvik::Action<MapAnchorPoint*>* h) { Tarvik::RemoveHandler(AnchorAnnounced, h); }
    void add_LevelButtonAnnounced(Tarvik::Action<LevelButton*>* h) { Tarvik::AddHandler(LevelButtonAnnounced, h); }
    void remove_LevelButtonAnnounced(Tarvik::Action<LevelButton*>* h)
    {
        Tarvik::RemoveHandler(LevelButtonAnnounced, h);
    }

    int32_t get_ChapterNumber() { return Tarvik::Ref<ChapterInfo>(chapterInfo)->chapterNumber; }
    int32_t get_LastLevelNumber() { return Tarvik::Ref<ChapterInfo>(chapterInfo)->lastLevelNumber; }
    Tarvik::List<LevelButton*>* get_LevelButtons() { return levelButtons; }
    Tarvik::List<MapChestView*>* get_ChestViews() { return chestViews; }
    Tarvik::List<MapPathNode*>* get_PathNodes() { return pathNodes; }
    MapAnchorPoint* get_HomeAnchor() { return homeAnchor; }
    ZorvaEngine::Transform* get_HomeAnchorTransform();
    float get_HomeAnchorScale();

    void PrepareContents(int32_t unlockedLevelId, ZorvaEngine::Camera* overlay);
    void SpawnLevelButtons(int32_t value);
    void AnnounceContents();
    Tarvik::List<MapAnchorPoint*>* GetAnchors();
    void LoadSoundBank();
    float GetPathProgress(int32_t levelNumber);
    void SetProgress(int32_t levelNumber);
    Tarvik::Enumerator CreateRevealRoutine();

    Tarvik::Action<MapChestView*>* ChestViewAnnounced = nullptr;
    Tarvik::Action<MapAnchorPoint*>* AnchorAnnounced = nullptr;
    Tarvik::Action<LevelButton*>* LevelButtonAnnounced = nullptr;
    ChapterInfo* chapterInfo = nullptr;
    Tarvik::List<MapPathNode*>* pathNodes = nullptr;
    // Their shape modules' clip textures run along the path.
    Tarvik::List<ZorvaEngine::ParticleSystem*>* pathParticles = nullptr;
    ZorvaEngine::Transform* levelButtonParent = nullptr;
    Tarvik::List<ZorvaEngine::GameObject*>* levelPlaceholders = nullptr;
    Tarvik::List<LevelButton*>* levelButtons = nullptr;
    Tarvik::List<MapChestView*>* chestViews = nullptr;
    MapAnchorPoint* homeAnchor = nullptr;
    MapAnchorPoint* secondAnchor = nullptr;
    // The chapter's audio database.
    ZorvaEngine::Object* soundBank = nullptr;
    ZorvaEngine::AnimationCurve* revealCurve = nullptr;
    // Each formats the level number.
    Tarvik::String* buttonNameFormat = nullptr;
    Tarvik::String* specialButtonNameFormat = nullptr;
};
} // namespace Game
