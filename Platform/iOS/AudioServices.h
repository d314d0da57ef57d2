#pragma once
// Stand-in for the platform's system-sound service. Headless: no sound is played; each request is recorded
// in order for whoever asks (the vibration is system sound 4095).

#include <cstdint>
#include <vector>

namespace ios
{
constexpr uint32_t kSystemSoundVibrate = 4095;

void AudioServicesPlaySystemSound(uint32_t soundID);
// The sounds asked for since the last clear, oldest first.
std::vector<uint32_t> PlayedSystemSounds();
void ClearPlayedSystemSounds();
} // namespace ios
