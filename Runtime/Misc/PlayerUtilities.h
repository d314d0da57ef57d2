#pragma once
// Small services of the player that other subsystems call: text lowering, the system-language codes, the
// fixed answers of this platform, and vertex welding for mesh extraction.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// 'A'..'Z' become 'a'..'z', in place.
void ToLowerASCII(core::string& text);
// "af", "ar", ... "zh-hant" for the engine's system-language numbers 0 to 41; "" for any other.
const char* GetSystemLanguageCode(int language);

// The runtime platform number and name of this player.
constexpr int kRuntimePlatform = 8;
constexpr const char* kPlatformName = "iPhonePlayer";
constexpr int kOperatingSystemFamily = 0;

// Merges vertices of equal positions; per-vertex data (eight floats each, or none) must then also match:
// the first four within 1e-6, the last four bit for bit. False, with nothing changed, when none merged;
// otherwise the arrays shrink to the kept vertices and every index is rewritten.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>* vertexData,
                  dynamic_array<uint32_t>& indices);
