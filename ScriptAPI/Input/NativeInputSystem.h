#pragma once
// ZorvaEngineInternal.Input.NativeInputSystem: the script-side end of the engine's input event queue. The
// engine calls the four notification methods once per input update; a script input layer would receive
// devices and events through the four callback slots. No script of the game sets them, so every update
// falls back to the engine's own decision and the queued events are discarded.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngineInternal
{
namespace Input
{
constexpr const char* kInputModuleImage = "ZorvaEngine.InputModule.dll";

// One bit per kind of update; the engine's own numbering.
enum class NativeInputUpdateType : int32_t
{
    Dynamic = 1,
    Fixed = 2,
    BeforeRender = 4,
    Editor = int32_t(0x80000000u),
};

// The record the engine builds for one NotifyUpdate and hands over by address.
struct NativeInputEventBuffer
{
    void* eventBuffer; // null when there are no events
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
};

class NativeInputSystem final : public Tarvik::Object
{
    TARVIK_CLASS(NativeInputSystem, Tarvik::Object)

public:
    typedef Tarvik::Action<NativeInputUpdateType, void*> UpdateCallback;
    typedef Tarvik::Action<NativeInputUpdateType> BeforeUpdateCallback;
    typedef Tarvik::Func<bool, NativeInputUpdateType> ShouldRunUpdateCallback;
    typedef Tarvik::Action<int32_t, Tarvik::String*> DeviceDiscoveredCallback;

    // Engine entry points. Each reads its slot once, so a slot changed during the call does not affect it.
    static bool ShouldRunUpdate(NativeInputUpdateType updateType);
    static void NotifyBeforeUpdate(NativeInputUpdateType updateType);
    static void NotifyDeviceDiscovered(int32_t deviceId, Tarvik::String* deviceDescriptor);
    // Without a handler the events are consumed: the record's count and used size become 0.
    static void NotifyUpdate(NativeInputUpdateType updateType, void* eventBuffer);

    // Whether the engine announces discovered devices (internal call).
    static void set_hasDeviceDiscoveredCallback(bool value);
    // The engine's decision when no script decides (internal call).
    static bool ShouldUpdateFallback(NativeInputUpdateType updateType);

    // Null until a script sets them.
    static UpdateCallback* updateCallback;
    static BeforeUpdateCallback* beforeUpdateCallback;
    static ShouldRunUpdateCallback* shouldRunUpdateCallback;
    static DeviceDiscoveredCallback* deviceDiscoveredCallback;

    // Static initialisation: no discovery callback yet.
    static void StaticConstructor();
};
} // namespace Input
} // namespace ZorvaEngineInternal

TARVIK_DECLARE_ENUM(ZorvaEngineInternal::Input::NativeInputUpdateType)
