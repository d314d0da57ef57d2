#include "Platform/Crunch/CrunchKit.h"

#include <atomic>

namespace
{
namespace crunch_stand_in
{
void* UnpackBegin(const void*, uint32_t)
{
    return nullptr;
}

bool GetTextureInfo(const void*, uint32_t, CrunchTextureInfo&)
{
    return false;
}

bool UnpackLevel(void*, void**, uint32_t, uint32_t, uint32_t)
{
    return false;
}

bool UnpackEnd(void* context)
{
    return context == nullptr;
}

const CrunchKit kStandIn = {&UnpackBegin, &GetTextureInfo, &UnpackLevel, &UnpackEnd};
std::atomic<const CrunchKit*> s_Kit{&kStandIn};
} // namespace crunch_stand_in
} // namespace

const CrunchKit& GetCrunchKit()
{
    return *crunch_stand_in::s_Kit.load(std::memory_order_acquire);
}

void SetCrunchKit(const CrunchKit* kit)
{
    crunch_stand_in::s_Kit.store(kit != nullptr ? kit : &crunch_stand_in::kStandIn, std::memory_order_release);
}
