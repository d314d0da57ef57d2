/*
 * Each load goes through one private routine that tries three places in order: the application's
 * resources, the remembered assets, then the bundle file. Two static dictionaries share the asset
 * name as key, one holding the open bundle and the other the object taken from it, and they are
 * created, filled and cleared together. The first bundle that opens also subscribes the clean-up
 * to the application's quitting, and the clean-up unsubscribes itself, so a later load can start
 * the cycle again.
 */
#include "game/util/BundleAssetCache.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::AssetBundle*>* BundleAssetCache::s_Bundles = nullptr;
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* BundleAssetCache::s_Assets = nullptr;

namespace
{
// A null object or a null type answers false, so a lookup without a type is a miss and not an
// error.
bool IsOfType(Tarvik::Object* object, Tarvik::SystemType* type)
{
    return object != nullptr && type != nullptr && object->GetClass()->IsSubclassOf(Tarvik::ClassFromSystemType(type));
}

// The cache's handler of the application's quitting; equal delegates remove each other.
Tarvik::Action<>* QuitHandler()
{
    return Tarvik::Action<>::Create(&BundleAssetCache::UnloadAll);
}
} // namespace

// A name remembered as another type answers null like an unknown name. Whether the engine has
// since destroyed the object is not checked here; Load tests that itself.
ZorvaEngine::Object* BundleAssetCache::GetCached(Tarvik::String* name, Tarvik::SystemType* type)
{
    ZorvaEngine::Object* object = nullptr;
    if (name == nullptr || s_Assets == nullptr || !s_Assets->TryGetValue(name, object))
        return nullptr;
    return IsOfType(object, type) ? object : nullptr;
}

ZorvaEngine::Object* BundleAssetCache::Load(Tarvik::String* path, Tarvik::String* name, Tarvik::SystemType* type,
                                            bool component)
{
    // The name is the key of both dictionaries and the asset's name in the bundle, so null is
    // refused before anything is looked up.
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("name");
    // The application's own resources win over downloaded content.
    if (ZorvaEngine::Object* resource =
            ZorvaEngine::Resources::Load(name, component ? Tarvik::TypeOf<ZorvaEngine::GameObject>() : type))
    {
        if (!component)
            return resource;
        // A prefab found in the resources settles the call even when it lacks the component: the
        // answer is then null and no bundle is tried. A resource that is not a game object falls
        // through to the cache and the bundle.
        if (auto* prefab = Tarvik::As<ZorvaEngine::GameObject>(resource))
            return prefab->GetComponent(type);
    }
    ZorvaEngine::Object* cached = GetCached(name, type);
    // The engine's own test is used because a destroyed object still has a non-null pointer but
    // converts to false.
    if (ZorvaEngine::Object::op_Implicit(cached))
        return GetCached(name, type);
    ZorvaEngine::AssetBundle* bundle = ZorvaEngine::AssetBundle::LoadFromFile(path);
    if (bundle == nullptr)
        return nullptr;
    // Testing one dictionary is enough, as both are made here and dropped together. The handler is
    // added in the same branch, so it is subscribed once per pair of dictionaries, not once per
    // bundle.
    if (s_Bundles == nullptr)
    {
        s_Bundles = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::AssetBundle*>>();
        s_Assets = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
        // The open bundles go when the game quits.
        ZorvaEngine::Application::add_quitting(QuitHandler());
    }
    ZorvaEngine::Object* result = nullptr;
    if (component)
    {
        auto* prefab = Tarvik::As<ZorvaEngine::GameObject>(
            bundle->LoadAsset(name, Tarvik::TypeOf<ZorvaEngine::GameObject>()));
        // With no prefab of that name, or a prefab without the component, the result stays null
        // and the bundle is closed below.
        if (prefab != nullptr)
            result = prefab->GetComponent(type);
    }
    else
        result = bundle->LoadAsset(name, type);
    // A bundle without the asset (another build's, or damaged) is closed at once and nothing is remembered: a
    // copy installed over it later opens, where a bundle left open would refuse it.
    if (!ZorvaEngine::Object::op_Implicit(result))
    {
        // Passing true also destroys what was loaded, such as a prefab that turned out to lack the
        // component.
        bundle->Unload(true);
        return nullptr;
    }
    // Both entries are added only after the result is known to be good, so a name in one
    // dictionary is in the other too.
    s_Bundles->Add(name, bundle);
    s_Assets->Add(name, result);
    return result;
}

ZorvaEngine::Object* BundleAssetCache::LoadAsset(Tarvik::String* path, Tarvik::String* name, Tarvik::SystemType* type)
{
    return Load(path, name, type, false);
}

ZorvaEngine::Object* BundleAssetCache::LoadComponent(Tarvik::String* path, Tarvik::String* name,
                                                     Tarvik::SystemType* type)
{
    return Load(path, name, type, true);
}

ZorvaEngine::Object* BundleAssetCache::LoadFormatted(Tarvik::String* format, int32_t id, Tarvik::String* path,
                                                     Tarvik::SystemType* type)
{
    // The id is boxed because the formatter takes objects. The invariant format keeps the name
    // independent of the device's language: "level_{0}" with 12 gives "level_12".
    Tarvik::Object* argument = Tarvik::Box(id);
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = argument;
    return LoadAsset(path, Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, args), type);
}

bool BundleAssetCache::Unload(Tarvik::String* name)
{
    ZorvaEngine::AssetBundle* bundle = nullptr;
    if (name == nullptr || s_Bundles == nullptr || !s_Bundles->TryGetValue(name, bundle))
        return false;
    // True destroys the loaded objects as well, so references to them held elsewhere become
    // destroyed objects. UnloadAll passes false and leaves them alive.
    bundle->Unload(true);
    s_Bundles->Remove(name);
    return s_Assets->Remove(name);
}

void BundleAssetCache::UnloadAll()
{
    // The dictionary is kept in a local and the statics are cleared first, so a lookup made while
    // the bundles close finds an empty cache.
    Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::AssetBundle*>* bundles = s_Bundles;
    s_Bundles = nullptr;
    s_Assets = nullptr;
    // Removing a handler that was not added does nothing, so this is harmless before the first
    // bundle. After a call by hand it prevents a second subscription when the next load adds the
    // handler again.
    ZorvaEngine::Application::remove_quitting(QuitHandler());
    if (bundles == nullptr)
        return;
    // A bundle unloaded elsewhere is a destroyed object already.
    for (auto& entry : *bundles)
        if (ZorvaEngine::Object::op_Implicit(entry.value))
            entry.value->Unload(false);
}

void BundleAssetCache::Reset()
{
    s_Bundles = nullptr;
    s_Assets = nullptr;
    ZorvaEngine::Application::remove_quitting(QuitHandler());
}
} // namespace Game

TARVIK_REGISTER(Game::BundleAssetCache, Game::kGameImage, "Game", "BundleAssetCache")
{
    // The cast picks the overload taking a type, as the name is shared with a template.
    // LoadFormatted and the unload methods have no overloads and need none.
    r.Method("GetCached", static_cast<ZorvaEngine::Object* (*)(Tarvik::String*, Tarvik::SystemType*)>(
                              &Game::BundleAssetCache::GetCached));
    r.Method("LoadAsset",
             static_cast<ZorvaEngine::Object* (*)(Tarvik::String*, Tarvik::String*, Tarvik::SystemType*)>(
                 &Game::BundleAssetCache::LoadAsset));
    r.Method("LoadComponent",
             static_cast<ZorvaEngine::Object* (*)(Tarvik::String*, Tarvik::String*, Tarvik::SystemType*)>(
                 &Game::BundleAssetCache::LoadComponent));
    r.Method("LoadFormatted", &Game::BundleAssetCache::LoadFormatted);
    r.Method("Unload", &Game::BundleAssetCache::Unload);
    r.Method("UnloadAll", &Game::BundleAssetCache::UnloadAll);
    // Roots for the unused-asset sweep: a remembered asset stays loaded while its bundle is open.
    r.StaticField("s_Bundles", &Game::BundleAssetCache::s_Bundles);
    r.StaticField("s_Assets", &Game::BundleAssetCache::s_Assets);
}
