// How a tilemap asks its tile assets: the method of that name that the asset's script class (or a base below
// TileBase) declares, called with the cell, the shared tilemap proxy and the record to fill.

#include "Modules/Tilemap/Tilemap.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Export/Tilemap/TilemapBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/TilemapScriptingClasses.h"

#include <cstring>

namespace
{
// One handle shared by the tilemaps. GetTilemapProxy fills it on first use, and
// ReleaseTilemapProxy empties it before the script domain unloads and at class cleanup.
ScriptingGCHandle s_TilemapProxy;

// The asset's live script object; null for a missing asset or one without a script instance.
ScriptingObjectPtr ResolveTileAsset(InstanceID asset)
{
    if (asset == kInstanceIDNone)
        return nullptr;
    Object* object = PPtr<Object>::FromInstanceID(asset).Dereference();
    // The type check has to come before the cast below, since an instance ID can name any kind of
    // object.
    if (object == nullptr || !object->Is<MonoBehaviour>())
        return nullptr;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    return behaviour.IsInstanceAlive() ? behaviour.GetInstance() : nullptr;
}

// The method declared by the object's class or a base class below TileBase.
ScriptingMethodPtr FindTileMethod(ScriptingObjectPtr instance, const char* name)
{
    // The walk below stops at this class, so without it no method is looked up at all.
    ScriptingClassPtr tileBase = TilemapScriptingClasses::Get().tileBase;
    if (tileBase == nullptr)
        return nullptr;
    // Starts at the most derived class, so an override wins over the version in its base. The loop
    // ends before TileBase, so a method declared there alone counts as absent and no script call
    // is made for it.
    for (ScriptingClassPtr klass = ScriptingObjectGetClass(instance); klass != nullptr && klass != tileBase;
         klass = ScriptingClassGetParent(klass))
        if (ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name, -1))
            return method;
    return nullptr;
}

// Runs a prepared tile call; an exception is reported with the asset as context and counts as a failure.
bool InvokeTileMethod(ScriptingInvocation& call, InstanceID asset, const char* failure, bool* answer)
{
    // The exception is collected here and logged below with the asset as context, so the call is
    // told not to log it.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    if (exception != nullptr)
    {
        ErrorStringObject(failure, asset);
        LogScriptingException(exception, asset, nullptr, true);
        return false;
    }
    // The result is a boxed bool, read as one byte. A null result counts as false, and callers
    // that need no answer pass null to skip this.
    if (answer != nullptr)
        *answer = result != nullptr && *static_cast<const uint8_t*>(ScriptingObjectUnbox(result)) != 0;
    return true;
}

// A null method stands for a missing asset as well as a missing method, so callers need to test
// that one field.
struct TileCall
{
    ScriptingObjectPtr instance = nullptr;
    ScriptingMethodPtr method = nullptr;
};

TileCall PrepareTileCall(InstanceID asset, const char* name)
{
    TileCall call;
    call.instance = ResolveTileAsset(asset);
    if (call.instance != nullptr)
        call.method = FindTileMethod(call.instance, name);
    return call;
}
} // namespace

// Hands every tilemap the same managed object and points it at the caller, so it has to be fetched
// again for each script call. After another tilemap has asked, the object refers to that one.
ScriptingObjectPtr Tilemap::GetTilemapProxy()
{
    // Null before the first use and after a release, in which case a new proxy is created.
    ScriptingObjectPtr proxy = s_TilemapProxy.Resolve();
    if (proxy == nullptr)
    {
        ScriptingMethodPtr create = TilemapScriptingClasses::Get().iTilemap_CreateInstance;
        if (create == nullptr)
            return nullptr;
        ScriptingInvocation call(create);
        proxy = call.Invoke();
        if (proxy == nullptr)
            return nullptr;
        // A strong handle keeps the garbage collector from taking the proxy between calls.
        s_TilemapProxy.AcquireStrong(proxy);
    }
    // The proxy's first field names the asking tilemap's wrapper.
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(this);
    // The field is found by its offset right after the object header, so it must stay the first
    // field of the managed class.
    ScriptingObjectRef::Store(
        reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(proxy) + kScriptingObjectHeaderSize), wrapper);
    return proxy;
}

void Tilemap::ReleaseTilemapProxy()
{
    s_TilemapProxy.Release();
}

// Fills data just after a successful call, so a missing method or an exception leaves it
// untouched. On false, RefreshTileData drops the animation and RefreshTile clears the cell.
bool Tilemap::RunGetTileData(const Vector3Int& position, InstanceID asset, TilemapTileData& data)
{
    const TileCall target = PrepareTileCall(asset, "GetTileData");
    if (target.method == nullptr)
        return false;
    ScriptTileData record{};
    // White and the identity matrix are the starting values, so a script that sets neither gets an
    // untinted, untransformed tile instead of zeros.
    record.color[0] = record.color[1] = record.color[2] = record.color[3] = 1.0f;
    std::memcpy(record.transform, Matrix4x4f::identity.m_Data, sizeof(record.transform));
    // The call gets the address of a local copy, so the caller's position does not change if the
    // script writes to its argument.
    Vector3Int cell = position;
    ScriptingInvocation call(target.instance, target.method);
    call.AddStruct(&cell);
    call.AddObject(GetTilemapProxy());
    call.AddStruct(&record);
    if (!InvokeTileMethod(call, asset, "Error running GetTileData for new Tile", nullptr))
        return false;
    // Managed references become instance IDs here, so the result holds no script objects.
    data.sprite = GetInstanceIDFromScriptingWrapper(record.sprite);
    data.color = ColorRGBAf(record.color[0], record.color[1], record.color[2], record.color[3]);
    std::memcpy(data.transform.m_Data, record.transform, sizeof(record.transform));
    data.gameObject = GetInstanceIDFromScriptingWrapper(record.gameObject);
    data.flags = record.flags;
    data.colliderType = record.colliderType;
    return true;
}

// No method, an exception and an answer of false all return false. The tile itself still counts as
// refreshed then, just without an animation.
bool Tilemap::RunGetTileAnimationData(const Vector3Int& position, InstanceID asset, TileAnimationData& data)
{
    const TileCall target = PrepareTileCall(asset, "GetTileAnimationData");
    if (target.method == nullptr)
        return false;
    ScriptTileAnimationData record{nullptr, 1.0f, 0.0f};
    Vector3Int cell = position;
    ScriptingInvocation call(target.instance, target.method);
    call.AddStruct(&cell);
    call.AddObject(GetTilemapProxy());
    call.AddStruct(&record);
    bool answer = false;
    if (!InvokeTileMethod(call, asset, "Error running GetTileAnimationData for new Tile", &answer) || !answer)
        return false;
    // An array of length 0 leaves the list empty, which SetTileAnimationData takes as a request to
    // remove the animation.
    const int count = ScriptingArrayLength(record.animatedSprites);
    // The new elements hold no valid values until the loop below has written each of them.
    data.m_AnimatedSprites.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr sprite =
            *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(record.animatedSprites, sizeof(void*), i));
        data.m_AnimatedSprites[i] = PPtr<Sprite>::FromInstanceID(GetInstanceIDFromScriptingWrapper(sprite));
    }
    data.m_AnimationSpeed = record.animationSpeed;
    data.m_AnimationTimeOffset = record.animationStartTime;
    return true;
}

bool Tilemap::RunStartUp(const Vector3Int& position, InstanceID asset, InstanceID instantiated)
{
    const TileCall target = PrepareTileCall(asset, "StartUp");
    if (target.method == nullptr)
        return false;
    Vector3Int cell = position;
    ScriptingInvocation call(target.instance, target.method);
    call.AddStruct(&cell);
    call.AddObject(GetTilemapProxy());
    // StartUp also runs for cells without an object, and the script then receives null.
    call.AddObject(instantiated != kInstanceIDNone ? GetScriptingWrapperForInstanceID(instantiated) : nullptr);
    return InvokeTileMethod(call, asset, "Error running StartUp for Tile.", nullptr);
}
