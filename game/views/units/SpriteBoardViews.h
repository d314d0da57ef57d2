#pragma once
// Board elements drawn with one or two sprite renderers and no skeleton: one that loses a layer per hit,
// one that picks a random look for two renderers, one shown in one of its variants that also reports to the
// board, and a pooled sprite that keeps the board item's contract by itself.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine

namespace Game
{
class ViewGroup;

// Effect keys, sound and resting sorting of these views; the resting layer is that of attached views.
struct SpriteBoardViewKeys
{
    static constexpr const char* kLayerEffect = "Effects/LayerImpact";
    static constexpr const char* kDestroyEffect = "Effects/LayerDestroy";
    static constexpr const char* kVariantEffect = "Effects/VariantChange";
    static constexpr const char* kDestroySound = "LayerDestroy";
    static constexpr const char* kRestingLayer = "Attachments";
    static constexpr int32_t kRestingOrder = 9;
};

class LayeredSpriteView : public PooledView
{
    TARVIK_CLASS(LayeredSpriteView, PooledView)

public:
    // The argument is a boxed layer count n: shows sprites[n - 1].
    void Setup(Tarvik::Object* data) override;
    // One layer less; the last sprite stays once none is left.
    void RemoveLayer();
    void SpawnLayerEffect();
    void PlayDestroyEffect();
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    void ResetSorting() override;
    ZorvaEngine::Vector2 FlatPosition();
    void OnShown() override {}
    void OnHidden() override {}

    Tarvik::Array<ZorvaEngine::Sprite*>* sprites = nullptr;
    int32_t layerIndex = 0;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;

private:
    ZorvaEngine::SpriteRenderer* Renderer();
};

class RandomPairSpriteView : public PooledView
{
    TARVIK_CLASS(RandomPairSpriteView, PooledView)

public:
    // One index for both renderers, each equally likely.
    void Randomize();
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    void ResetSorting() override;
    void OnShown() override {}
    void OnHidden() override {}

    ZorvaEngine::SpriteRenderer* mainRenderer = nullptr;
    ZorvaEngine::SpriteRenderer* secondRenderer = nullptr;
    Tarvik::List<ZorvaEngine::Sprite*>* mainSprites = nullptr;
    Tarvik::Array<ZorvaEngine::Sprite*>* secondSprites = nullptr;
};

class VariantSpriteView : public PooledView
{
    TARVIK_CLASS(VariantSpriteView, PooledView)

public:
    // Only stores the number; SetVariant also shows its sprite.
    int32_t get_Variant() { return variant; }
    void set_Variant(int32_t value) { variant = value; }
    void SetVariant(int32_t value);
    int32_t get_ElementCode() { return elementCode; }
    ZorvaEngine::Vector2Int get_Cell() { return cell; }
    void set_Cell(ZorvaEngine::Vector2Int value) { cell = value; }
    void SetVisible(bool on);
    ZorvaEngine::Vector2 FlatPosition();
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    // For the prefab's animation and input events: CellSignal, or CellCommandSignal with command 0, 2 or 1.
    void NotifyCell();
    void NotifyCommand0();
    void NotifyCommand2();
    void NotifyCommand1();
    static void SpawnEffectAt(float x, float y, float z);
    void OnShown() override {}
    void OnHidden() override {}

    int32_t variant = 0;
    int32_t elementCode = 0;
    Tarvik::Array<ZorvaEngine::Sprite*>* sprites = nullptr;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    ZorvaEngine::Vector2Int cell;

private:
    void FireCommand(int32_t command);
};

// A pooled sprite element on the item contract of its own: it keeps its position as given (no depth rule).
class StandaloneSpriteView : public ZorvaEngine::MonoBehaviour, public IPooledView
{
    TARVIK_CLASS(StandaloneSpriteView, ZorvaEngine::MonoBehaviour)

public:
    // Once before first use: its own attachments and the project's signal bus.
    void Setup();
    Tarvik::String* get_Name();
    void set_Name(Tarvik::String* name);
    ZorvaEngine::Vector2Int get_Cell() { return cell; }
    void set_Cell(ZorvaEngine::Vector2Int value) { cell = value; }
    ZorvaEngine::Vector3 GetPosition();
    void SetPosition(ZorvaEngine::Vector3 position);
    void SetVisible(bool visible);
    void SetActive(bool active);
    void SetParent(ZorvaEngine::Transform* parent) override;
    void RandomizeSprite();
    void NotifyCell();
    void NotifyCommand0();
    void NotifyCommand2();
    void NotifyCommand1();

    Tarvik::String* get_Key() override { return get_Name(); }
    void set_Key(Tarvik::String* key) override { set_Name(key); }
    void OnSpawn(int32_t argument) override { SetActive(argument != 0); }
    void OnActivate(bool active) override { SetActive(active); }
    void SetLocalPosition(ZorvaEngine::Vector3 position) override;

    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    Tarvik::List<ZorvaEngine::Sprite*>* sprites = nullptr;
    ViewGroup* attachments = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    ZorvaEngine::Transform* cachedTransform = nullptr;
    ZorvaEngine::Vector2Int cell;

private:
    ZorvaEngine::Transform* CachedTransform();
    void FireCommand(int32_t command);
};
} // namespace Game
