#pragma once
// The small sprite views that stand on board cells: markers, obstacle and piece sprites that count down or
// show a level, and the shared effect and bar spawning they use. They decide only sprites, sorting and effect
// keys; which board state calls which operation is their callers' business.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Renderer;
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine

namespace Game
{
class BarView;

// Keys of the pooled effects and bars these views spawn.
struct PieceViewKeys
{
    static constexpr const char* kMarkerEffect = "Effects/CellMark";
    static constexpr const char* kLevelMarkerEffect = "Effects/LevelMark";
    static constexpr const char* kHitEffect = "Effects/PieceHit";
    static constexpr const char* kBar = "Bars/PieceBar";
    static constexpr const char* kGroupBar = "Bars/GroupBar";
    static constexpr const char* kMarkerSound = "MarkerTap";
    static constexpr const char* kLevelSound = "LevelPieceTap";
};

// Spawning helpers shared by the piece views.
struct PieceSpawn
{
    // A pooled effect under the key, active, placed at the point by its own position rule.
    static PooledView* Effect(const char* key, ZorvaEngine::Vector3 point);
    // A bar under the key, active, set up with false, parented to the transform at the local offset.
    static BarView* Bar(const char* key, ZorvaEngine::Transform* parent, ZorvaEngine::Vector3 offset);
};

class PlainMarkerView : public AttachedView
{
    TARVIK_CLASS(PlainMarkerView, AttachedView)

public:
    // Position without its z.
    ZorvaEngine::Vector2 Position2D();
};

class SoundMarkerView : public AttachedView
{
    TARVIK_CLASS(SoundMarkerView, AttachedView)

public:
    Tarvik::String* get_SoundKey() override;
    void SpawnMark();
};

// A marker whose main renderer is the sprite renderer on its own object and whose sorting is set on a
// renderer the prefab names.
class MarkerView : public AttachedView
{
    TARVIK_CLASS(MarkerView, AttachedView)

public:
    ZorvaEngine::Vector2 Position2D();
    void Awake();
    void OnShown() override;
    void OnHidden() override;
    void SetSorting(Tarvik::String* layerName, int32_t order) override;

    ZorvaEngine::Renderer* sortingRenderer = nullptr;
    ZorvaEngine::SpriteRenderer* mainRenderer = nullptr;
};

class MarkerViewB : public MarkerView
{
    TARVIK_CLASS(MarkerViewB, MarkerView)
};

class MultiRendererMarkerView : public MarkerView
{
    TARVIK_CLASS(MultiRendererMarkerView, MarkerView)

public:
    // The sorting renderer and every extra renderer.
    void SetSorting(Tarvik::String* layerName, int32_t order) override;

    Tarvik::Array<ZorvaEngine::Renderer*>* extraRenderers = nullptr;
};

// A piece that counts down through its sprites and stops at the first.
class CounterSpriteView : public AttachedView
{
    TARVIK_CLASS(CounterSpriteView, AttachedView)

public:
    // The argument is a boxed int n: shows sprite n - 1 (the first for n <= 1).
    void Setup(Tarvik::Object* argument) override;
    void ApplySprite();
    void Decrement();
    void SetVisible(bool visible);
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    ZorvaEngine::Vector2 Position2D();

    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    Tarvik::Array<ZorvaEngine::Sprite*>* sprites = nullptr;
    int32_t index = 0;
};

class RandomSpriteView : public AttachedView
{
    TARVIK_CLASS(RandomSpriteView, AttachedView)

public:
    ZorvaEngine::Vector2 Position2D();
    Tarvik::String* get_SoundKey() override;
    void Awake();
    void SetVisible(bool visible);
    // Shows one of the sprites, each equally likely.
    void ShowRandom();
    void OnHidden() override;
    void ShowDamage(int32_t amount, int32_t style, float ratio);
    // The one-shot operation, then UpdateView.
    void Relay();
    virtual void OnRelay() {}
    // Local position (0, 0, y of the parent's world position): drawn just behind its parent.
    void SinkBelowParent();
    void SpawnMark();
    void SpawnHit();

    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    BarView* bar = nullptr;
    Tarvik::List<ZorvaEngine::Sprite*>* sprites = nullptr;
};

// A piece that shows one sprite per level.
class LevelSpriteView : public AttachedView
{
    TARVIK_CLASS(LevelSpriteView, AttachedView)

public:
    ZorvaEngine::Vector2 Position2D();
    Tarvik::String* get_SoundKey() override;
    // Levels of 0 or less hide the sprite; levels above the sprite count show the last.
    void SetLevel(int32_t level);
    void SetVisible(bool visible);
    void ForwardLevel(int32_t level) { OnLevel(level); }
    virtual void OnLevel(int32_t) {}
    void ShowDamage(int32_t amount, int32_t style, float ratio);
    virtual void BeforeDamage() {}
    // Hands the held bar back to the registry, then refreshes.
    void ReleaseBar();
    virtual void RefreshView() {}
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    void SpawnMark();
    void SpawnHit();

    Tarvik::List<ZorvaEngine::Sprite*>* sprites = nullptr;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    BarView* bar = nullptr;

private:
    // The held bar, obtained on first use.
    BarView* EnsureBar();
};
} // namespace Game
