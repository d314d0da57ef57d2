#pragma once
// How native plug-ins and engine modules find each other's services: one registry of interface tables keyed
// by 128-bit identifiers, filled at start-up with the engine's graphics interface (order 0) and both versions
// of the profiler-callbacks interface (order -9); the registry itself lives from order -10. Every table is a
// plain table of function pointers whose order plug-ins are built against; nothing is ever removed.
//
//   const PluginInterfaceTable& plugins = *GetPluginInterfaceTable();
//   auto* graphics = static_cast<PluginGraphicsInterface*>(plugins.FindInterfaceByWords(
//       kPluginGraphicsInterfaceID.high, kPluginGraphicsInterfaceID.low));
//   const int32_t renderer = graphics->GetRendererId();

#include <cstdint>

struct PluginInterfaceID
{
    uint64_t high;
    uint64_t low;
};

constexpr PluginInterfaceID kPluginGraphicsInterfaceID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};
constexpr PluginInterfaceID kPluginProfilerCallbacksID = {0x572FDB38CE3C4B1Full, 0xA6071A9A7C4F52D8ull};
constexpr PluginInterfaceID kPluginProfilerCallbacksV2ID = {0x5DEB59E88F2D4571ull, 0x81E8583069A5E33Cull};

struct PluginInterfaceTable
{
    void* (*FindInterface)(PluginInterfaceID id);
    void (*AddInterface)(PluginInterfaceID id, void* table);
    void* (*FindInterfaceByWords)(uint64_t high, uint64_t low);
    void (*AddInterfaceByWords)(uint64_t high, uint64_t low, void* table);
};

typedef void (*PluginDeviceEventCallback)(int32_t eventType);

struct PluginGraphicsInterface
{
    // The renderer of the last device-initialise event; 4 (none) before any device.
    int32_t (*GetRendererId)();
    void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
    // Reserves count event identifiers and answers the counter after them (it starts at 11).
    int32_t (*ReserveEventIds)(int32_t count);
};

// Null outside the registry's life.
const PluginInterfaceTable* GetPluginInterfaceTable();
