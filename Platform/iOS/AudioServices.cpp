#include "iOS/AudioServices.h"

#include <mutex>

namespace ios
{
namespace
{
std::mutex s_Mutex;
std::vector<uint32_t> s_Played;
} // namespace

void AudioServicesPlaySystemSound(uint32_t soundID)
{
    std::lock_guard lock(s_Mutex);
    s_Played.push_back(soundID);
}

std::vector<uint32_t> PlayedSystemSounds()
{
    std::lock_guard lock(s_Mutex);
    return s_Played;
}

void ClearPlayedSystemSounds()
{
    std::lock_guard lock(s_Mutex);
    s_Played.clear();
}
} // namespace ios
