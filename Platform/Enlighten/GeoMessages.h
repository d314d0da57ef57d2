#pragma once
// The kit's message log: the kit reports what went wrong (a refused stream, corrupt data) as typed messages that
// every attached handler whose mask holds the type receives, on the thread that reported it. With no handler
// attached, warnings and errors go to standard error.

#include <cstdint>

namespace Geo
{
enum GeoMessageType : uint32_t
{
    eGeoMessageTypeDebug = 1,
    eGeoMessageTypeInfo = 2,
    eGeoMessageTypeWarning = 8,
    eGeoMessageTypeError = 16,
    eGeoMessageTypeAll = 0xFFFFFFFFu,
};

typedef void (*GeoMessageHandler)(uint32_t type, const char* message, void* user);

// At most this many handlers are attached at once.
constexpr int kMaxGeoMessageHandlers = 8;

// False when the table is full or the pair is attached already.
bool GeoAttachMessageHandler(GeoMessageHandler handler, uint32_t typeMask, void* user);
void GeoDetachMessageHandler(GeoMessageHandler handler, void* user);

void GeoPrintf(uint32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace Geo
