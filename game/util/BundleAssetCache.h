#pragma once
// Asset bundles opened for content and the assets loaded from them, both by asset name, until the game quits.
// Objects the application's resources hold under a name win over downloaded bundles and are not
// remembered. A name loads its bundle once: later loads answer the remembered object until `Unload`. A bundle
// that does not hold the asset as the type is closed again and nothing is remembered.
// Main thread only.

#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

#include <cstdint>

namespace Game
{
class BundleAssetCache final : public Tarvik::Object
{
    TARVIK_CLASS(BundleAssetCache, Tarvik::Object)

public:
    // The remembered object as the type; null when none is remembered or it is of another type.
    static ZorvaEngine::Object* GetCached(Tarvik::String* name, Tarvik::SystemType* type);
    // The named asset of the type from the bundle at the path; null when the bundle does not open.
    static ZorvaEngine::Object* LoadAsset(Tarvik::String* path, Tarvik::String* name, Tarvik::SystemType* type);
    // The same for a prefab: the component of the type on the named game object is remembered and answered.
    static ZorvaEngine::Object* LoadComponent(Tarvik::String* path, Tarvik::String* name, Tarvik::SystemType* type);
    // The name is the format applied to the id ("{0}" stands for it).
    static ZorvaEngine::Object* LoadFormatted(Tarvik::String* format, int32_t id, Tarvik::String* path,
                                              Tarvik::SystemType* type);
    // Unloads the name's bundle with everything loaded from it; false when no bundle was opened for it.
    static bool Unload(Tarvik::String* name);
    // Unloads every bundle the cache opened and forgets them with their assets; the objects loaded from them
    // stay until the engine's shutdown deletes them. The application's quitting runs it once a bundle is open.
    static void UnloadAll();

    template <class T> static T* GetCached(Tarvik::String* name)
    {
        return Tarvik::As<T>(GetCached(name, Tarvik::TypeOf<T>()));
    }
    template <class T> static T* LoadAsset(Tarvik::String* path, Tarvik::String* name)
    {
        return Tarvik::As<T>(LoadAsset(path, name, Tarvik::TypeOf<T>()));
    }
    template <class T> static T* LoadComponent(Tarvik::String* path, Tarvik::String* name)
    {
        return Tarvik::As<T>(LoadComponent(path, name, Tarvik::TypeOf<T>()));
    }

    // Forgets every bundle and asset without unloading them, and the quitting handler (tests start afresh).
    static void Reset();

    // Public for the class's registration (roots of the unused-asset sweep); use the operations above.
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::AssetBundle*>* s_Bundles;
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_Assets;

private:
    static ZorvaEngine::Object* Load(Tarvik::String* path, Tarvik::String* name, Tarvik::SystemType* type,
                                     bool component);
};
} // namespace Game
