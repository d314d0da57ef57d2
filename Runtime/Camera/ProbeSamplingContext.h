#pragma once
// Lighting from the light probes around a point: the tetrahedron of the active probe mesh that holds the
// point (or the open outer cell it lies in outside the mesh), the point's weights in it, and the probes'
// coefficients and baked occlusion blended with those weights. A context is filled on the main thread from
// the render settings and the active light-probe asset before the work that reads it; the queries then run
// on any thread, read only, and allocate nothing.

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderSettings;

struct ProbeBlendCoordinates
{
    float weights[4];
    // A tetrahedron index when tetrahedral is set, else a probe index; -1 for none.
    int32_t index;
    uint8_t tetrahedral;
};

enum ProbeSamplingContextFlags : uint8_t
{
    kProbeSamplingHasProbes = 1u << 0,
    kProbeSamplingHasTetrahedra = 1u << 1,
};

// Which coefficients a blend reads; other values give zeros.
enum ProbeCoefficientSource : uint32_t
{
    kBakedProbes = 2,
    kRealtimeProbes = 3,
    kBakedAndRealtimeProbes = 4,
};

struct ProbeSamplingContext
{
    SphericalHarmonicsL2 ambientCoefficients{};
    Vector4f ambientShaderConstants[SphericalHarmonicsL2::kShaderConstantCount]{};
    float realtimeScale = 1.0f;
    // Borrowed from the asset.
    const LightProbeData* probeData = nullptr;
    const dynamic_array<SphericalHarmonicsL2>* bakedCoefficients = nullptr;
    const dynamic_array<LightProbeOcclusion>* bakedOcclusion = nullptr;
    const dynamic_array<SphericalHarmonicsL2>* realtimeCoefficients = nullptr;
    uint8_t flags = 0;

    // From the render settings' prepared ambient probe (zero without settings) and a light-probe asset (none when
    // null or without probes), with the GI scale of real-time coefficients.
    void Init(const RenderSettings* renderSettings, const LightProbes* probes, float realtimeCoefficientScale = 1.0f);
    // From the active scene: its render settings and the active light-probe asset.
    void InitFromScene();
};

// Searches the probe mesh from the tetrahedron named by hint. Without probe data or tetrahedra the
// coordinates' index becomes -1 and the answer is false, the weights and the flag left as they were.
bool FindProbeCoordinates(const ProbeSamplingContext& context, const Vector3f& position, int32_t hint,
                          ProbeBlendCoordinates& coordinates);
ProbeBlendCoordinates CoordinatesForProbeIndex(int32_t probeIndex);
// The walk proper: hint in and out (an index outside the tetrahedra starts at 0), the weights of the last cell
// tested out.
void WalkTetrahedra(const LightProbeData& data, const Vector3f& position, int32_t& hint, float weights[4]);
// The weights of a point in an outer cell whose surface corners are v0, v1 and v2.
void ExtrapolateOuterCell(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2,
                          const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& cell,
                          float weights[4]);

void BlendProbeCoefficients(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates,
                            uint32_t source, SphericalHarmonicsL2& out);
void GetProbeCoefficients(const ProbeSamplingContext& context, int32_t probeIndex, uint32_t source,
                          SphericalHarmonicsL2& out);
float BlendProbeOcclusionForLight(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates,
                                  int32_t lightOcclusionIndex);
Vector4f BlendProbeOcclusionChannels(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates);
