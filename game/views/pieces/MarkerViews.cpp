/*
 * Implements the small sprite views placed on the board and the helpers that create their bars and
 * effects. The views share a pattern: a renderer is switched on or off, a sprite is picked from a
 * list by count, level or chance, and sorting goes through one helper. Bars are created at the
 * first damage and then kept by the view, whereas effects are created, positioned and not kept by
 * the views here. Marker effects take the transform's full position, hit effects the flat position
 * with z at 0.
 */
#include "game/views/pieces/MarkerViews.h"

#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
namespace
{
// Drops z, which the Position2D methods leave out.
ZorvaEngine::Vector2 Flat(ZorvaEngine::Vector3 position)
{
    return ZorvaEngine::Vector2(position.x, position.y);
}

// Layer and order are set together, so a renderer does not keep an old order within a new layer.
void SortRenderer(ZorvaEngine::Renderer* renderer, Tarvik::String* layerName, int32_t order)
{
    Tarvik::Ref<ZorvaEngine::Renderer> checked(renderer);
    checked->set_sortingLayerName(layerName);
    checked->set_sortingOrder(order);
}
} // namespace

// The new view is returned for callers that need it; the spawn methods in this file ignore it.
PooledView* PieceSpawn::Effect(const char* key, ZorvaEngine::Vector3 point)
{
    auto* effect = ViewRegistry::Create<PooledView>(Tarvik::String::New(key), 1);
    Tarvik::Ref<PooledView>(effect)->SetPosition(point);
    return effect;
}

// Creates a bar, sets it up, attaches it and only then positions it, so that attaching cannot
// alter the offset. The caller stores the result; creating a bar on each hit would pile them up.
BarView* PieceSpawn::Bar(const char* key, ZorvaEngine::Transform* parent, ZorvaEngine::Vector3 offset)
{
    Tarvik::Ref<BarView> bar(ViewRegistry::Create<BarView>(Tarvik::String::New(key), 1));
    bar->Setup(Tarvik::Box(false));
    bar->SetParent(parent);
    bar->SetPosition(offset);
    return bar.Get();
}

ZorvaEngine::Vector2 PlainMarkerView::Position2D()
{
    return Flat(get_Position());
}

Tarvik::String* SoundMarkerView::get_SoundKey()
{
    return Tarvik::String::New(PieceViewKeys::kMarkerSound);
}

void SoundMarkerView::SpawnMark()
{
    PieceSpawn::Effect(PieceViewKeys::kMarkerEffect, Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
}

ZorvaEngine::Vector2 MarkerView::Position2D()
{
    return Flat(get_Position());
}

// OnShown and OnHidden use this renderer, so Awake has to run before either of them. The
// sortingRenderer field is not filled here.
void MarkerView::Awake()
{
    mainRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
}

void MarkerView::OnShown()
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(mainRenderer)->set_enabled(true);
}

void MarkerView::OnHidden()
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(mainRenderer)->set_enabled(false);
}

// Sorts sortingRenderer, which is a separate field from the mainRenderer that is shown and hidden.
void MarkerView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    SortRenderer(sortingRenderer, layerName, order);
}

// The base call covers the main sorting renderer; the extra ones then get the same layer and
// order, which keeps the parts of the marker together.
void MultiRendererMarkerView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    MarkerView::SetSorting(layerName, order);
    for (ZorvaEngine::Renderer* renderer : *Tarvik::Ref<Tarvik::Array<ZorvaEngine::Renderer*>>(extraRenderers))
        SortRenderer(renderer, layerName, order);
}

// The argument is a boxed int32_t holding a count that starts at 1: 3 gives index 2 and so the
// third sprite.
void CounterSpriteView::Setup(Tarvik::Object* argument)
{
    index = Tarvik::Unbox<int32_t>(argument) - 1;
    ApplySprite();
}

// Only the lower end is clamped, so a count of 0 (index -1) shows the first sprite. The upper end
// is the caller's duty: the count passed to Setup must not exceed the number of sprites.
void CounterSpriteView::ApplySprite()
{
    Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>> list(sprites);
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_sprite((*list)[std::max(index, 0)]);
}

// The index may fall below zero while the picture stays on the first sprite. After Setup with 2,
// the first call gives index 0 and the second -1, and both show sprites[0].
void CounterSpriteView::Decrement()
{
    --index;
    ApplySprite();
}

// Leaves index and sprite alone, so the view comes back with the picture it had.
void CounterSpriteView::SetVisible(bool visible)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(visible);
}

void CounterSpriteView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    SortRenderer(spriteRenderer, layerName, order);
}

ZorvaEngine::Vector2 CounterSpriteView::Position2D()
{
    return Flat(get_Position());
}

ZorvaEngine::Vector2 RandomSpriteView::Position2D()
{
    return Flat(get_Position());
}

Tarvik::String* RandomSpriteView::get_SoundKey()
{
    return Tarvik::String::New(PieceViewKeys::kMarkerSound);
}

void RandomSpriteView::Awake()
{
    spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
}

void RandomSpriteView::SetVisible(bool visible)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(visible);
}

// Switches the renderer on as well, so a view hidden by OnHidden reappears with a new picture.
void RandomSpriteView::ShowRandom()
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> renderer(spriteRenderer);
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>> list(sprites);
    renderer->set_enabled(true);
    // The integer Range leaves out its upper bound: four sprites give 0 to 3. The list needs at
    // least one sprite.
    renderer->set_sprite((*list)[ZorvaEngine::Random::Range(0, list->Count())]);
}

void RandomSpriteView::OnHidden()
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(false);
}

// The first damage creates the bar half a unit above the view; later calls only change its value.
// Every call spawns a hit effect.
void RandomSpriteView::ShowDamage(int32_t amount, int32_t style, float ratio)
{
    if (bar == nullptr)
        bar = PieceSpawn::Bar(PieceViewKeys::kBar, get_transform(), ZorvaEngine::Vector3(0.0f, 0.5f, 0.0f));
    bar->SetValue(amount, style, ratio);
    SpawnHit();
}

// The OnRelay hook goes first, so what an override changes is in place when UpdateView runs.
void RandomSpriteView::Relay()
{
    OnRelay();
    UpdateView();
}

// Puts the view on its parent's x and y and uses the parent's world y as local z, so a parent
// higher up gives a greater depth value. A parent at y = 3 gives (0, 0, 3). The view must already
// have a parent.
void RandomSpriteView::SinkBelowParent()
{
    Tarvik::Ref<ZorvaEngine::Transform> transform(get_transform());
    const float parentY = Tarvik::Ref<ZorvaEngine::Transform>(transform->get_parent())->get_position().y;
    transform->set_localPosition(ZorvaEngine::Vector3(0.0f, 0.0f, parentY));
}

void RandomSpriteView::SpawnMark()
{
    PieceSpawn::Effect(PieceViewKeys::kMarkerEffect, Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
}

// Built from the flat position, so a depth set by SinkBelowParent does not carry over to the
// effect.
void RandomSpriteView::SpawnHit()
{
    const ZorvaEngine::Vector2 at = Position2D();
    PieceSpawn::Effect(PieceViewKeys::kHitEffect, ZorvaEngine::Vector3(at.x, at.y, 0.0f));
}

ZorvaEngine::Vector2 LevelSpriteView::Position2D()
{
    return Flat(get_Position());
}

Tarvik::String* LevelSpriteView::get_SoundKey()
{
    return Tarvik::String::New(PieceViewKeys::kLevelSound);
}

// Levels start at 1, and zero or less hides the sprite. A level past the end shows the last
// picture: with three sprites, level 1 takes sprites[0] and level 5 is cut to 3 and takes
// sprites[2]. The list must not be empty.
void LevelSpriteView::SetLevel(int32_t level)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> renderer(spriteRenderer);
    if (level <= 0)
    {
        renderer->set_enabled(false);
        return;
    }
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>> list(sprites);
    level = std::min(level, list->Count());
    // Needed because an earlier level of zero may have switched the renderer off.
    renderer->set_enabled(true);
    renderer->set_sprite((*list)[level - 1]);
}

void LevelSpriteView::SetVisible(bool visible)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(visible);
}

// Creates the bar if none is held, so it also serves the first damage after ReleaseBar.
BarView* LevelSpriteView::EnsureBar()
{
    if (bar == nullptr)
        bar = PieceSpawn::Bar(PieceViewKeys::kBar, get_transform(), ZorvaEngine::Vector3(0.0f, 0.5f, 0.0f));
    return bar;
}

// The bar exists before the BeforeDamage hook runs, and the new value is shown after it. Unlike
// the random sprite view, this one spawns no hit effect here; that is left to SpawnHit.
void LevelSpriteView::ShowDamage(int32_t amount, int32_t style, float ratio)
{
    BarView* held = EnsureBar();
    BeforeDamage();
    held->SetValue(amount, style, ratio);
}

// Hands the bar to the registry and forgets it, so that this view no longer writes to a bar it has
// given up. The refresh and update run even when there was no bar.
void LevelSpriteView::ReleaseBar()
{
    if (bar != nullptr)
    {
        ViewRegistry::Register(bar);
        bar = nullptr;
    }
    RefreshView();
    UpdateView();
}

void LevelSpriteView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    SortRenderer(spriteRenderer, layerName, order);
}

// Uses an effect key of its own, unlike the other marker views here.
void LevelSpriteView::SpawnMark()
{
    PieceSpawn::Effect(PieceViewKeys::kLevelMarkerEffect,
                       Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
}

void LevelSpriteView::SpawnHit()
{
    const ZorvaEngine::Vector2 at = Position2D();
    PieceSpawn::Effect(PieceViewKeys::kHitEffect, ZorvaEngine::Vector3(at.x, at.y, 0.0f));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(PlainMarkerView, kGameImage, "Game", "PlainMarkerView")
{
    r.Method("Position2D", &PlainMarkerView::Position2D);
}
TARVIK_REGISTER(SoundMarkerView, kGameImage, "Game", "SoundMarkerView")
{
    r.Method("get_SoundKey", &SoundMarkerView::get_SoundKey);
    r.Method("SpawnMark", &SoundMarkerView::SpawnMark);
}
TARVIK_REGISTER(MarkerView, kGameImage, "Game", "MarkerView")
{
    r.Field("sortingRenderer", &MarkerView::sortingRenderer);
    r.Field("mainRenderer", &MarkerView::mainRenderer);
    r.Method("Position2D", &MarkerView::Position2D);
    r.Method("Awake", &MarkerView::Awake);
    r.Method("OnShown", &MarkerView::OnShown);
    r.Method("OnHidden", &MarkerView::OnHidden);
    r.Method("SetSorting", &MarkerView::SetSorting);
}
// The empty body registers the class by name and adds no members.
TARVIK_REGISTER(MarkerViewB, kGameImage, "Game", "MarkerViewB") {}
TARVIK_REGISTER(MultiRendererMarkerView, kGameImage, "Game", "MultiRendererMarkerView")
{
    r.Field("extraRenderers", &MultiRendererMarkerView::extraRenderers);
    r.Method("SetSorting", &MultiRendererMarkerView::SetSorting);
}
TARVIK_REGISTER(CounterSpriteView, kGameImage, "Game", "CounterSpriteView")
{
    r.Field("spriteRenderer", &CounterSpriteView::spriteRenderer);
    r.Field("sprites", &CounterSpriteView::sprites);
    r.Field("index", &CounterSpriteView::index);
    r.Method("Setup", &CounterSpriteView::Setup);
    r.Method("ApplySprite", &CounterSpriteView::ApplySprite);
    r.Method("Decrement", &CounterSpriteView::Decrement);
    r.Method("SetVisible", &CounterSpriteView::SetVisible);
    r.Method("SetSorting", &CounterSpriteView::SetSorting);
    r.Method("Position2D", &CounterSpriteView::Position2D);
}
TARVIK_REGISTER(RandomSpriteView, kGameImage, "Game", "RandomSpriteView")
{
    r.Field("spriteRenderer", &RandomSpriteView::spriteRenderer);
    r.Field("bar", &RandomSpriteView::bar);
    r.Field("sprites", &RandomSpriteView::sprites);
    r.Method("Position2D", &RandomSpriteView::Position2D);
    r.Method("get_SoundKey", &RandomSpriteView::get_SoundKey);
    r.Method("Awake", &RandomSpriteView::Awake);
    r.Method("SetVisible", &RandomSpriteView::SetVisible);
    r.Method("ShowRandom", &RandomSpriteView::ShowRandom);
    r.Method("OnHidden", &RandomSpriteView::OnHidden);
    r.Method("ShowDamage", &RandomSpriteView::ShowDamage);
    r.Method("Relay", &RandomSpriteView::Relay);
    r.Method("OnRelay", &RandomSpriteView::OnRelay);
    r.Method("SinkBelowParent", &RandomSpriteView::SinkBelowParent);
    r.Method("SpawnMark", &RandomSpriteView::SpawnMark);
    r.Method("SpawnHit", &RandomSpriteView::SpawnHit);
}
// EnsureBar has no row here; the bar it creates is reached through the bar field.
TARVIK_REGISTER(LevelSpriteView, kGameImage, "Game", "LevelSpriteView")
{
    r.Field("sprites", &LevelSpriteView::sprites);
    r.Field("spriteRenderer", &LevelSpriteView::spriteRenderer);
    r.Field("bar", &LevelSpriteView::bar);
    r.Method("Position2D", &LevelSpriteView::Position2D);
    r.Method("get_SoundKey", &LevelSpriteView::get_SoundKey);
    r.Method("SetLevel", &LevelSpriteView::SetLevel);
    r.Method("SetVisible", &LevelSpriteView::SetVisible);
    r.Method("ForwardLevel", &LevelSpriteView::ForwardLevel);
    r.Method("OnLevel", &LevelSpriteView::OnLevel);
    r.Method("ShowDamage", &LevelSpriteView::ShowDamage);
    r.Method("BeforeDamage", &LevelSpriteView::BeforeDamage);
    r.Method("ReleaseBar", &LevelSpriteView::ReleaseBar);
    r.Method("RefreshView", &LevelSpriteView::RefreshView);
    r.Method("SetSorting", &LevelSpriteView::SetSorting);
    r.Method("SpawnMark", &LevelSpriteView::SpawnMark);
    r.Method("SpawnHit", &LevelSpriteView::SpawnHit);
}
