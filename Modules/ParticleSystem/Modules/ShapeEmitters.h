#pragma once
// The shape module's emission: the shape's own matrix, one emitter per shape and mode, the finishing step every
// emitter runs on each group of four new particles, and the shape texture sampler. Kept apart from the module's
// settings so that only the emission step and the tests see it.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cstddef>
#include <cstdint>

// Reads the module's copy of the shape texture for four particles at a time.
struct ShapeTextureSampler
{
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipChannel = 3;
    int32_t clipThreshold = 0;
    bool colourAffects = true;
    bool alphaAffects = true;
    bool bilinear = false;

    // Inactive (pixels null) when the module holds no pixels.
    void Init(const ShapeModule& module);
    bool IsActive() const { return pixels != nullptr; }
    // Coordinates in [0, 1]; the upper end reads the last column or row.
    void Fetch4(const float u[4], const float v[4], uint32_t out[4]) const;
    // Tints the particles [group, group + 4) below the count and, with a threshold, kills the clipped ones.
    void Apply4(ParticleBuffer& buffer, size_t group, const float u[4], const float v[4]) const;
};

// Four shape-space vectors, structure of arrays.
struct ShapeVectors4
{
    float x[4], y[4], z[4];
};

// The shape's 3x4 matrix into emitter space: three axis columns and a translation.
struct ShapeMatrix
{
    Vector3f axis[3];
    Vector3f translation;
};

struct ShapeEmitters
{
    static void Emit(ShapeModule& module, const ParticleSystemState& state, ParticleBuffer& buffer,
                     const EmissionTiming& timing, const Matrix4x4f& emission, size_t first, bool axisOfRotation,
                     size_t batchCount);

    // The rotation of Euler degrees, about Z first, then X, then Y; normalised when asked.
    static Quaternionf ShapeRotation(const Vector3f& degrees, bool normalise);
    static ShapeMatrix BuildShapeMatrix(const ShapeModule& module, const Vector3f& shapeScale);

    // Finishes one group: direction amounts, random position, the two transforms, alignment and axis.
    // flags: low byte align to direction, high byte axis of rotation.
    static void FinalizeParticles(const Vector3f emissionAxes[3], const ShapeMatrix& shape, ParticleBuffer& buffer,
                                  size_t group, size_t count, ShapeVectors4& p, ShapeVectors4& d,
                                  RandomGenerator4& random, float randomDirection, float sphericalDirection,
                                  float randomPosition, uint16_t flags);

    // The skin matrix of one vertex: its bones' matrices weighted by the mode's layout of bone weights (1, 2 or 4
    // influences a vertex, else the variable runs).
    static Matrix4x4f BlendSkinMatrices(int32_t mode, const Matrix4x4f* bones, int32_t boneCount, const void* weights,
                                        uint32_t vertex);
    static float FastAtan2(float y, float x);
    static float FastCubeRoot(float n);

    // The value of a walked parameter for one particle: range R, spread step P, phase unit U, phases (current,
    // previous), age fraction f, index k in the batch, EvenSpread divisor D.
    static float SampleRandomMode(float u, float R, float P);
    static float SampleLoop(float R, float P, float U, const float phase[2], float f);
    static float SamplePingPong(float R, float P, float U, const float phase[2], float f);
    static float SampleEvenSpread(float R, float P, float k, float D);
};
