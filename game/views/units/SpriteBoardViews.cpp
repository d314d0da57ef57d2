/*
 * Implements sprite-based board views that differ in how they choose their sprite: by remaining
 * layer, by a random pair, by a variant number or by a random pick. Sorting, pooled effects and
 * cell signals go through the small helpers at the top, so the views behave alike there. The
 * signals carry a cell, and some also a command number, onto the signal bus. StandaloneSpriteView
 * gets its bus and attachments in its own Setup, which must therefore run before it notifies
 * anything; VariantSpriteView takes its bus from get_Signals.
 */
#include "game/views/units/SpriteBoardViews.h"

#include "game/board/config/CellSignals.h"
#include "game/meta/AudioManager.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
namespace
{
using Keys = SpriteBoardViewKeys;

// Layer and order are set together, so a renderer never keeps the order of one layer while
// standing on another.
void Sort(ZorvaEngine::SpriteRenderer* renderer, Tarvik::String* layerName, int32_t order)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> checked(renderer);
    checked->set_sortingLayerName(layerName);
    checked->set_sortingOrder(order);
}

// Drops the depth, which leaves the board-plane position.
ZorvaEngine::Vector2 Flat(ZorvaEngine::Vector3 position)
{
    return ZorvaEngine::Vector2(position.x, position.y);
}

// A pooled effect under the key, active, placed through its own position setter.
void SpawnAt(const char* key, ZorvaEngine::Vector3 point)
{
    Tarvik::Ref<PooledView>(ViewRegistry::Create<PooledView>(Tarvik::String::New(key), 1))->SetPosition(point);
}

// Makes a new signal for each call and fills it before Fire, so that receivers find the cell
// already set.
void FireCell(Zorva::Kits::SignalBus* bus, ZorvaEngine::Vector2Int cell)
{
    auto* signal = Tarvik::New<CellSignal>();
    signal->Cell = cell;
    Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Fire(signal);
}

// Like FireCell, but with a different signal type, so a receiver of plain cell signals has to
// handle commands separately.
void FireCellCommand(Zorva::Kits::SignalBus* bus, ZorvaEngine::Vector2Int cell, int32_t command)
{
    auto* signal = Tarvik::New<CellCommandSignal>();
    signal->Cell = cell;
    signal->Command = command;
    Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Fire(signal);
}
} // namespace

// Finds the renderer on first use and keeps it. The methods of this view go through here rather
// than reading the field, so they work in any order, even when the field was not assigned.
ZorvaEngine::SpriteRenderer* LayeredSpriteView::Renderer()
{
    if (ZorvaEngine::Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    return spriteRenderer;
}

void LayeredSpriteView::Setup(Tarvik::Object* data)
{
    // The data is a layer count starting at 1, the index starts at 0: 3 layers show sprites[2].
    // The count must lie between 1 and the length of the array.
    layerIndex = Tarvik::Unbox<int32_t>(data) - 1;
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(Renderer())
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[layerIndex]);
}

// Steps down one sprite and spawns the layer effect. From index 2 it shows sprites[1]; from index
// 0 the field becomes -1 while the picture stays at sprites[0], because only the lookup is
// clamped. The effect appears in both cases.
void LayeredSpriteView::RemoveLayer()
{
    --layerIndex;
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(Renderer())
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[std::max(layerIndex, 0)]);
    SpawnLayerEffect();
}

void LayeredSpriteView::SpawnLayerEffect()
{
    const ZorvaEngine::Vector2 at = FlatPosition();
    // The effect is placed at depth 0, whatever depth the view has.
    SpawnAt(Keys::kLayerEffect, ZorvaEngine::Vector3(at.x, at.y, 0.0f));
}

// Only the effect and the sound; the view itself is neither hidden nor released here. In contrast
// to the layer effect, this one keeps the view's depth.
void LayeredSpriteView::PlayDestroyEffect()
{
    SpawnAt(Keys::kDestroyEffect, Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())->get_position());
    AudioManager::PlaySound(Tarvik::String::New(Keys::kDestroySound), 0, 1.0f);
}

void LayeredSpriteView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    Sort(Renderer(), layerName, order);
}

// Returns to fixed constants, not to the sorting the view had before, so no earlier SetSorting
// call is needed. Passing through SetSorting keeps both ways in step.
void LayeredSpriteView::ResetSorting()
{
    SetSorting(Tarvik::String::New(Keys::kRestingLayer), Keys::kRestingOrder);
}

ZorvaEngine::Vector2 LayeredSpriteView::FlatPosition()
{
    return Flat(get_Position());
}

// Draws one index and uses it for both renderers, so the two sprites always belong together. With
// 4 main sprites the index is 0 to 3. The main list must not be empty, and the second array must
// be at least as long, since its own length is not consulted.
void RandomPairSpriteView::Randomize()
{
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>> main(mainSprites);
    const int32_t i = ZorvaEngine::Random::Range(0, main->Count());
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(mainRenderer)->set_sprite((*main)[i]);
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(secondRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(secondSprites))[i]);
}

void RandomPairSpriteView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    // Only the main renderer is moved; the second keeps the sorting it has.
    Sort(mainRenderer, layerName, order);
}

void RandomPairSpriteView::ResetSorting()
{
    SetSorting(Tarvik::String::New(Keys::kRestingLayer), Keys::kRestingOrder);
}

// Shows the sprite at the given index and remembers the number. The value is used as it is, so
// variant 0 is the first sprite, whereas the layered view's Setup subtracts 1. It must lie inside
// the sprite array.
void VariantSpriteView::SetVariant(int32_t value)
{
    variant = value;
    // The only place in this class's code here that looks the renderer up. SetVisible and
    // SetSorting read the field directly, so it must be assigned or a variant set before they are
    // called.
    if (ZorvaEngine::Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[value]);
}

void VariantSpriteView::SetVisible(bool on)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(on);
}

ZorvaEngine::Vector2 VariantSpriteView::FlatPosition()
{
    return Flat(get_Position());
}

void VariantSpriteView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    Sort(spriteRenderer, layerName, order);
}

void VariantSpriteView::NotifyCell()
{
    // The bus is asked for at each call and not kept by this view.
    FireCell(get_Signals(), cell);
}

// Common path of the three numbered notifiers below, which exist so that a caller can send a fixed
// command without passing an argument.
void VariantSpriteView::FireCommand(int32_t command)
{
    FireCellCommand(get_Signals(), cell, command);
}

void VariantSpriteView::NotifyCommand0()
{
    FireCommand(0);
}

void VariantSpriteView::NotifyCommand2()
{
    FireCommand(2);
}

void VariantSpriteView::NotifyCommand1()
{
    FireCommand(1);
}

// The caller gives the full point, depth included; the view's own position plays no part.
void VariantSpriteView::SpawnEffectAt(float x, float y, float z)
{
    SpawnAt(Keys::kVariantEffect, ZorvaEngine::Vector3(x, y, z));
}

// Prepares what the other methods rely on: the group for attached views, owned by this view, and
// the signal bus from the project container. Until this has run, signalBus is not set and the
// notifiers have nothing to fire on.
void StandaloneSpriteView::Setup()
{
    attachments = Tarvik::New<ViewGroup>(this);
    signalBus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
}

// Fetches the transform once and keeps it. All position and parent methods below go through it, so
// none of them depends on Setup.
ZorvaEngine::Transform* StandaloneSpriteView::CachedTransform()
{
    if (ZorvaEngine::Object::op_Equality(cachedTransform, nullptr))
        cachedTransform = get_transform();
    return cachedTransform;
}

Tarvik::String* StandaloneSpriteView::get_Name()
{
    // The name lives on the game object alone, so a change made elsewhere is seen here at once.
    return Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->get_name();
}

void StandaloneSpriteView::set_Name(Tarvik::String* name)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->set_name(name);
}

ZorvaEngine::Vector3 StandaloneSpriteView::GetPosition()
{
    return Tarvik::Ref<ZorvaEngine::Transform>(CachedTransform())->get_position();
}

void StandaloneSpriteView::SetPosition(ZorvaEngine::Vector3 position)
{
    Tarvik::Ref<ZorvaEngine::Transform>(CachedTransform())->set_position(position);
}

void StandaloneSpriteView::SetLocalPosition(ZorvaEngine::Vector3 position)
{
    Tarvik::Ref<ZorvaEngine::Transform>(CachedTransform())->set_localPosition(position);
}

// Switches only the renderer; the object stays active and its other components go on. SetActive
// below switches the whole object.
void StandaloneSpriteView::SetVisible(bool visible)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_enabled(visible);
}

void StandaloneSpriteView::SetActive(bool active)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->SetActive(active);
}

void StandaloneSpriteView::SetParent(ZorvaEngine::Transform* parent)
{
    Tarvik::Ref<ZorvaEngine::Transform>(CachedTransform())->SetParent(parent);
}

void StandaloneSpriteView::RandomizeSprite()
{
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>> list(sprites);
    // A draw may repeat the current sprite. The list needs at least one entry, as an empty one
    // leaves no valid index.
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*list)[ZorvaEngine::Random::Range(0, list->Count())]);
}

void StandaloneSpriteView::NotifyCell()
{
    // Uses the bus resolved in Setup and the cell as it stands at the moment of the call.
    FireCell(signalBus, cell);
}

void StandaloneSpriteView::FireCommand(int32_t command)
{
    FireCellCommand(signalBus, cell, command);
}

void StandaloneSpriteView::NotifyCommand0()
{
    FireCommand(0);
}

void StandaloneSpriteView::NotifyCommand2()
{
    FireCommand(2);
}

void StandaloneSpriteView::NotifyCommand1()
{
    FireCommand(1);
}
} // namespace Game

using namespace Game;

// The strings are the names under which members are registered, so renaming a C++ member does not
// rename them.
TARVIK_REGISTER(LayeredSpriteView, kGameImage, "Game", "LayeredSpriteView")
{
    r.Field("sprites", &LayeredSpriteView::sprites);
    r.Field("layerIndex", &LayeredSpriteView::layerIndex);
    r.Field("spriteRenderer", &LayeredSpriteView::spriteRenderer);
    r.Method("RemoveLayer", &LayeredSpriteView::RemoveLayer);
    r.Method("SpawnLayerEffect", &LayeredSpriteView::SpawnLayerEffect);
    r.Method("PlayDestroyEffect", &LayeredSpriteView::PlayDestroyEffect);
    r.Method("SetSorting", &LayeredSpriteView::SetSorting);
    r.Method("ResetSorting", &LayeredSpriteView::ResetSorting);
    r.Method("FlatPosition", &LayeredSpriteView::FlatPosition);
}
TARVIK_REGISTER(RandomPairSpriteView, kGameImage, "Game", "RandomPairSpriteView")
{
    r.Field("mainRenderer", &RandomPairSpriteView::mainRenderer);
    r.Field("secondRenderer", &RandomPairSpriteView::secondRenderer);
    r.Field("mainSprites", &RandomPairSpriteView::mainSprites);
    r.Field("secondSprites", &RandomPairSpriteView::secondSprites);
    r.Method("Randomize", &RandomPairSpriteView::Randomize);
    r.Method("SetSorting", &RandomPairSpriteView::SetSorting);
    r.Method("ResetSorting", &RandomPairSpriteView::ResetSorting);
}
TARVIK_REGISTER(VariantSpriteView, kGameImage, "Game", "VariantSpriteView")
{
    r.Field("variant", &VariantSpriteView::variant);
    r.Field("elementCode", &VariantSpriteView::elementCode);
    r.Field("sprites", &VariantSpriteView::sprites);
    r.Field("spriteRenderer", &VariantSpriteView::spriteRenderer);
    r.Field("cell", &VariantSpriteView::cell);
    r.Method("get_Variant", &VariantSpriteView::get_Variant);
    r.Method("set_Variant", &VariantSpriteView::set_Variant);
    r.Method("SetVariant", &VariantSpriteView::SetVariant);
    r.Method("get_ElementCode", &VariantSpriteView::get_ElementCode);
    r.Method("SetVisible", &VariantSpriteView::SetVisible);
    r.Method("SetSorting", &VariantSpriteView::SetSorting);
    r.Method("NotifyCell", &VariantSpriteView::NotifyCell);
    r.Method("NotifyCommand0", &VariantSpriteView::NotifyCommand0);
    r.Method("NotifyCommand2", &VariantSpriteView::NotifyCommand2);
    r.Method("NotifyCommand1", &VariantSpriteView::NotifyCommand1);
    r.Method("SpawnEffectAt", &VariantSpriteView::SpawnEffectAt);
}
TARVIK_REGISTER(StandaloneSpriteView, kGameImage, "Game", "StandaloneSpriteView")
{
    // Declares the pooled-view interface for the type, in addition to its registered members.
    r.Implements<IPooledView>();
    r.Field("spriteRenderer", &StandaloneSpriteView::spriteRenderer);
    r.Field("sprites", &StandaloneSpriteView::sprites);
    r.Field("attachments", &StandaloneSpriteView::attachments);
    r.Field("signalBus", &StandaloneSpriteView::signalBus);
    r.Field("cachedTransform", &StandaloneSpriteView::cachedTransform);
    r.Field("cell", &StandaloneSpriteView::cell);
    r.Method("Setup", &StandaloneSpriteView::Setup);
    r.Method("get_Name", &StandaloneSpriteView::get_Name);
    r.Method("set_Name", &StandaloneSpriteView::set_Name);
    r.Method("GetPosition", &StandaloneSpriteView::GetPosition);
    r.Method("SetPosition", &StandaloneSpriteView::SetPosition);
    r.Method("SetVisible", &StandaloneSpriteView::SetVisible);
    r.Method("SetActive", &StandaloneSpriteView::SetActive);
    r.Method("RandomizeSprite", &StandaloneSpriteView::RandomizeSprite);
    r.Method("NotifyCell", &StandaloneSpriteView::NotifyCell);
    r.Method("NotifyCommand0", &StandaloneSpriteView::NotifyCommand0);
    r.Method("NotifyCommand2", &StandaloneSpriteView::NotifyCommand2);
    r.Method("NotifyCommand1", &StandaloneSpriteView::NotifyCommand1);
    r.Method("get_Key", &StandaloneSpriteView::get_Key);
    r.Method("set_Key", &StandaloneSpriteView::set_Key);
    r.Method("OnSpawn", &StandaloneSpriteView::OnSpawn);
    r.Method("OnActivate", &StandaloneSpriteView::OnActivate);
    r.Method("SetParent", &StandaloneSpriteView::SetParent);
    r.Method("SetLocalPosition", &StandaloneSpriteView::SetLocalPosition);
}
