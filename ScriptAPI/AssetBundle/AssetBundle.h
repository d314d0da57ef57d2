#pragma once
// ZorvaEngine.AssetBundle: a bundle the engine loaded from a file, its assets by name and type, and its
// unload. The script side keeps no state: the engine object behind the wrapper is the bundle, and once it is
// unloaded every call raises System.NullReferenceException.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/TypeOf.h"

#include <cstdint>

namespace Tarvik
{
class String;
class SystemType;
} // namespace Tarvik

namespace ZorvaEngine
{
constexpr const char* kAssetBundleModuleImage = "ZorvaEngine.AssetBundleModule.dll";

class AssetBundle final : public Object
{
    TARVIK_CLASS(AssetBundle, Object)

public:
    // Bundles come from the engine only.
    AssetBundle() = default;

    // Null when the engine loaded nothing (it logged why).
    static AssetBundle* LoadFromFile(Tarvik::String* path);
    static AssetBundle* LoadFromFile_Internal(Tarvik::String* path, uint32_t crc, uint64_t offset);

    // A null name raises System.NullReferenceException, an empty one System.ArgumentException, a null type
    // System.NullReferenceException, in that order and before the engine is asked; null when the bundle holds
    // no asset of that name and type.
    Object* LoadAsset(Tarvik::String* name, Tarvik::SystemType* type);
    template <class T> T* LoadAsset(Tarvik::String* name)
    {
        return Tarvik::Cast<T>(LoadAsset(name, Tarvik::TypeOf<T>()));
    }
    Object* LoadAsset_Internal(Tarvik::String* name, Tarvik::SystemType* type);

    void Unload(bool unloadAllLoadedObjects);
};
} // namespace ZorvaEngine
