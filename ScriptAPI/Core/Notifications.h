#pragma once
// ZorvaEngine.iOS.LocalNotification and RemoteNotification: script holders of platform notification
// objects, released when the collector finalizes them.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::iOS
{
class LocalNotification final : public Tarvik::Object
{
    TARVIK_CLASS(LocalNotification, Tarvik::Object)

public:
    LocalNotification() = default;
    explicit LocalNotification(void* native) : m_Ptr(native) {}
    void Finalize() override;
    static void InitializeClass();

    void* m_Ptr = nullptr;
    // Ticks of 2001-01-01 00:00:00 UTC, the platform's reference date.
    static int64_t m_NSReferenceDateTicks;
};

class RemoteNotification final : public Tarvik::Object
{
    TARVIK_CLASS(RemoteNotification, Tarvik::Object)

public:
    RemoteNotification() = default;
    explicit RemoteNotification(void* native) : m_Ptr(native) {}
    void Finalize() override;

    void* m_Ptr = nullptr;
};
} // namespace ZorvaEngine::iOS
