#pragma once
// The assembly the script-side kits register their classes under.

namespace Zorva::Kits
{
constexpr const char* kImage = "Zorva.Kits.dll";
} // namespace Zorva::Kits
