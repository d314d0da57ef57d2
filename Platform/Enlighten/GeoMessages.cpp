/*
 * Formats messages and hands them to a fixed table of handlers guarded by one mutex. Attach and
 * detach edit the table in place, while GeoPrintf calls handlers from a copy taken under the lock.
 * Function and user pointer together identify an entry, so one function may be attached again with
 * another user pointer.
 */
#include "Platform/Enlighten/GeoMessages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Geo
{
namespace
{
struct HandlerSlot
{
    GeoMessageHandler handler;
    uint32_t mask;
    void* user;
};

std::mutex s_HandlerMutex;
HandlerSlot s_Handlers[kMaxGeoMessageHandlers];
int s_HandlerCount = 0;
} // namespace

bool GeoAttachMessageHandler(GeoMessageHandler handler, uint32_t typeMask, void* user)
{
    if (handler == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    if (s_HandlerCount == kMaxGeoMessageHandlers)
        return false;
    for (int i = 0; i < s_HandlerCount; ++i)
        if (s_Handlers[i].handler == handler && s_Handlers[i].user == user)
            return false;
    s_Handlers[s_HandlerCount++] = HandlerSlot{handler, typeMask, user};
    return true;
}

void GeoDetachMessageHandler(GeoMessageHandler handler, void* user)
{
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    for (int i = 0; i < s_HandlerCount; ++i)
        if (s_Handlers[i].handler == handler && s_Handlers[i].user == user)
        {
            // The last entry fills the gap: detaching the first of three moves the third into its
            // place, so handlers need not run in the order they were attached.
            s_Handlers[i] = s_Handlers[--s_HandlerCount];
            return;
        }
}

void GeoPrintf(uint32_t type, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and the terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    // Handlers run outside the lock, so that one may attach or detach handlers.
    HandlerSlot handlers[kMaxGeoMessageHandlers];
    int count;
    {
        std::lock_guard<std::mutex> lock(s_HandlerMutex);
        count = s_HandlerCount;
        for (int i = 0; i < count; ++i)
            handlers[i] = s_Handlers[i];
    }
    if (count == 0)
    {
        if (type & (eGeoMessageTypeWarning | eGeoMessageTypeError))
            std::fprintf(stderr, "%s\n", message);
        return;
    }
    // A handler detached after the copy can still receive this message, so its user pointer must
    // outlive calls under way.
    for (int i = 0; i < count; ++i)
        if (handlers[i].mask & type)
            handlers[i].handler(type, message, handlers[i].user);
}
} // namespace Geo
