#pragma once
// The kit's smallest shared types: the 16-byte identifier of every system, probe set, light and environment
// the kit holds, and the interface of kit objects that the kit or its user ends by asking them to release
// themselves (each frees itself through the allocator it came from).

#include <cstdint>

namespace Geo
{
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    static constexpr GeoGuid AllOnes() { return GeoGuid{~uint64_t(0), ~uint64_t(0)}; }
    bool IsAllOnes() const { return A == ~uint64_t(0) && B == ~uint64_t(0); }
    bool operator==(const GeoGuid& other) const { return A == other.A && B == other.B; }
    bool operator!=(const GeoGuid& other) const { return !(*this == other); }
    // First word, then second, unsigned.
    bool operator<(const GeoGuid& other) const { return A < other.A || (A == other.A && B < other.B); }
};
static_assert(sizeof(GeoGuid) == 16, "a GeoGuid is two 64-bit words");

class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};
} // namespace Geo
