#pragma once
// The kit's real-time lights. The kit holds its own copy of every light its user sends, by the light's GUID; a
// light is sent again whole whenever it changes. Three kinds light the kit's sample points: directional lights
// (a direction the light travels along), spot lights and point lights (a position, a range and a falloff table:
// 16 values of the light's falloff, entry i at the squared normalised distance d² with 15 / (1 + 14 d²) = i, read
// with linear steps between entries). The kit reads the falloff table through its pointer, which must stay valid
// while the light is in the kit. Directions, positions and colours are 4 floats; colours are linear.

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
enum InputLightType : int32_t
{
    kSpotLightType = 0,
    kPointLightType = 1,
    kDirectionalLightType = 2,
};

constexpr int32_t kLightFalloffTableSize = 16;

struct DirectionalLight
{
    int32_t m_Type = kDirectionalLightType;
    uint8_t m_Flags = 0;
    uint64_t m_Reserved = 0;
    float m_Direction[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float m_Colour[4] = {};
    int32_t m_Tail = -1;
};

struct Spotlight
{
    int32_t m_Type = kSpotLightType;
    uint8_t m_Flags = 0;
    uint64_t m_Reserved = 0;
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Direction[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float m_Colour[4] = {};
    int32_t m_Reserved2 = 0;
    float m_Range = 0.0f;
    // The full cone, and the cone inside which the light is undimmed, in radians.
    float m_SpotAngle = 0.0f;
    float m_InnerSpotAngle = 0.0f;
    const float* m_FalloffTable = nullptr;
};

struct PointLight
{
    int32_t m_Type = kPointLightType;
    uint8_t m_Flags = 0;
    uint64_t m_Reserved = 0;
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Colour[4] = {};
    int32_t m_Reserved2 = 0;
    float m_Range = 0.0f;
    const float* m_FalloffTable = nullptr;
};

// What the worker's light update receives: `light` points at the kit light of `type`.
struct InputLightDescription
{
    Geo::GeoGuid guid;
    int32_t type;
    const void* light;
    int32_t first;
    int32_t second;
    uint8_t flagA;
    uint8_t flagB;
};

// The worker's light update: takes a copy of the light (replacing one with that GUID). Unknown types are ignored.
void UpdateInputLight(IUpdateManagerWorker& worker, const InputLightDescription& description);

// A light and the values that go with it, as one command.
template <class Light> class UpdateLightCommandGeneric final : public Command
{
public:
    UpdateLightCommandGeneric(const Light& light, const Geo::GeoGuid& guid, uint8_t flagA, uint8_t flagB,
                              int32_t first, int32_t second)
        : m_Light(light), m_Guid(guid), m_FlagA(flagA), m_FlagB(flagB), m_First(first), m_Second(second)
    {
    }

    void Execute(IUpdateManagerWorker& worker) const override
    {
        UpdateInputLight(worker, InputLightDescription{m_Guid, m_Light.m_Type, &m_Light, m_First, m_Second, m_FlagA,
                                                       m_FlagB});
    }

    const Light& GetLight() const { return m_Light; }
    const Geo::GeoGuid& GetGuid() const { return m_Guid; }
    uint8_t GetFlagA() const { return m_FlagA; }
    uint8_t GetFlagB() const { return m_FlagB; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetSecond() const { return m_Second; }

private:
    Light m_Light;
    Geo::GeoGuid m_Guid;
    uint8_t m_FlagA;
    uint8_t m_FlagB;
    int32_t m_First;
    int32_t m_Second;
};
} // namespace Enlighten
