#pragma once
// The kit's arithmetic, inside its worker: the direct light, the environment and one bounce of one system's
// sample points per update, and a probe set's harmonics from the light leaving the points its probes see. The
// form factors of a system are one sparse matrix F, built once from its visibility pairs (receiver row, source
// column); an update is one sparse product. Plain data in and out; no threads, no kit objects.

#include "Platform/Enlighten/EnlightenPayloads.h"

#include <cstdint>
#include <vector>

namespace Enlighten
{
struct SolverLight
{
    int32_t type;
    float position[3];
    // The direction the light travels along (directional and spot lights), unit length.
    float direction[3];
    float colour[3];
    float range;
    // Cosines of half the outer and half the inner cone (spot lights).
    float cosOuter;
    float cosInner;
    // 16 entries; null reads as no falloff.
    const float* falloff;
};

// The light leaving a point of the environment towards a receiver that faces `normal`, averaged over its
// hemisphere with cosine weights; from a cube of `resolution`² RGBA float texels per face (+X, -X, +Y, -Y, +Z, -Z).
void ComputeEnvironmentIrradiance(const float* faces, int32_t resolution, const float normal[3], float out[3]);
// The environment's light averaged over the whole sphere.
void ComputeEnvironmentMean(const float* faces, int32_t resolution, float out[3]);

struct GatherInputs
{
    const std::vector<SolverLight>* lights;
    // Per point RGB, or null: no light from the environment.
    const float* environment;
    // Per point RGB, or null: albedo 0, emission 0.
    const float* albedo;
    const float* emission;
    float bounceScale;
    float indirectOutputScale;
    bool directional;
};

struct GatherOutputs
{
    // Per point: the irradiance received (RGB) and the dominant direction the light arrives from (xyz, and how
    // much of it comes from that direction in w, 0 to 1).
    std::vector<float> irradiance;
    std::vector<float> direction;
    // Per point the light from the lights and the environment alone (RGB): what the bounce starts from.
    std::vector<float> inputLighting;
    // The largest change of any point's leaving light in this update.
    float largestChange = 0.0f;
    float largestValue = 0.0f;
};

class SystemSolver
{
public:
    SystemSolver();
    ~SystemSolver();
    SystemSolver(const SystemSolver&) = delete;
    SystemSolver& operator=(const SystemSolver&) = delete;

    // False (and the solver empty) when the views describe different point counts.
    bool Prepare(const InputWorkspaceView& points, const VisibilityView& visibility);
    int32_t GetPointCount() const;
    const SamplePoint* GetPoints() const;

    // Per point RGB of the environment's light through its open sky (`sky` per point, null: all open).
    void ComputeEnvironmentTerm(const float* faces, int32_t resolution, const float* sky, std::vector<float>& out) const;

    // One update: x <- E + rho (F x) with E = emission + rho (direct + environment).
    void Gather(const GatherInputs& inputs, GatherOutputs& outputs);
    // The light leaving each point (RGB per point) after the last update.
    const std::vector<float>& GetRadiosity() const;

private:
    struct Impl;
    Impl* m_Impl;
};

// One probe's light from the points it sees: `pairs` of that probe (weights in steradians), the leaving light and
// positions of each source point found through `source`, and the environment's mean through the probe's open sky.
struct ProbeSource
{
    const SamplePoint* points;
    const float* radiosity;
    int32_t pointCount;
};
void ComputeProbeHarmonics(const float position[3], const ProbeGatherPair* pairs, int32_t pairCount,
                           const ProbeSource* sources, int32_t sourceCount, const float environment[3], float sky,
                           float out[27]);
} // namespace Enlighten
