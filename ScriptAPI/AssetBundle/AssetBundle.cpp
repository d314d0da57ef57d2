/*
 * Forwards a script's bundle calls to the engine: arguments become scripting objects, an internal
 * call runs, and a returned object is converted back to its script type. LoadFromFile and
 * LoadAsset end in their _Internal counterparts, which make the engine call. LoadAsset alone
 * checks its arguments first. The block at the end registers the methods under their script names.
 */
#include "ScriptAPI/AssetBundle/AssetBundle.h"

#include "Runtime/Export/AssetBundle/AssetBundleBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The signature lists the declared parameters only: LoadFromFile_Internal is static, while
// LoadAsset_Internal and Unload also pass the bundle as an unlisted first argument.
InternalCall<AssetBundle_LoadFromFile_Internal_Function> s_LoadFromFile_Internal(
    "ZorvaEngine.AssetBundle::LoadFromFile_Internal(System.String,System.UInt32,System.UInt64)");
InternalCall<AssetBundle_LoadAsset_Internal_Function>
    s_LoadAsset_Internal("ZorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)");
InternalCall<AssetBundle_Unload_Function> s_Unload("ZorvaEngine.AssetBundle::Unload(System.Boolean)");
} // namespace

AssetBundle* AssetBundle::LoadFromFile(Tarvik::String* path)
{
    return LoadFromFile_Internal(path, 0, 0);
}

AssetBundle* AssetBundle::LoadFromFile_Internal(Tarvik::String* path, uint32_t crc, uint64_t offset)
{
    return FromScriptingObject<AssetBundle>(s_LoadFromFile_Internal(ToScriptingObject(path), crc, offset));
}

Object* AssetBundle::LoadAsset(Tarvik::String* name, Tarvik::SystemType* type)
{
    // The null test must precede Length(), which needs a string to ask. With both arguments null,
    // the name is the one reported.
    if (name == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("The name of the asset to load is null.");
    if (name->Length() == 0)
        Tarvik::Throw<Tarvik::ArgumentException>("The name of the asset to load is empty.");
    if (type == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("The type of the asset to load is null.");
    return LoadAsset_Internal(name, type);
}

Object* AssetBundle::LoadAsset_Internal(Tarvik::String* name, Tarvik::SystemType* type)
{
    return FromScriptingObject<Object>(
        s_LoadAsset_Internal(ToScriptingObject(this), ToScriptingObject(name), ToScriptingObject(type)));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    s_Unload(ToScriptingObject(this), unloadAllLoadedObjects);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::AssetBundle, ZorvaEngine::kAssetBundleModuleImage, "ZorvaEngine", "AssetBundle")
{
    using ZorvaEngine::AssetBundle;
    using ZorvaEngine::Object;
    r.Method("LoadFromFile", &AssetBundle::LoadFromFile);
    r.Method("LoadFromFile_Internal", &AssetBundle::LoadFromFile_Internal);
    // The cast picks the two-argument overload; the LoadAsset template shares the name, so a bare
    // address would be ambiguous.
    r.Method("LoadAsset",
             static_cast<Object* (AssetBundle::*)(Tarvik::String*, Tarvik::SystemType*)>(&AssetBundle::LoadAsset));
    // The 1 matches the template's single type parameter, T.
    r.GenericDefinition("LoadAsset", 1);
    r.Method("LoadAsset_Internal", &AssetBundle::LoadAsset_Internal);
    r.Method("Unload", &AssetBundle::Unload);
}
