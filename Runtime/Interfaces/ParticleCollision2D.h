#pragma once
// What the particle system hands the 2D physics module to collide particles with 2D colliders and to test
// them against trigger colliders, and what it gets back. Particles travel in packs of four columns.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

struct ColliderForceRecord;

// Four particles: their indices (columns past the particle count hold indices at or above it), the positions
// at the start and the end of the step, and their radii.
struct ParticlePack2D
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};
static_assert(sizeof(ParticlePack2D) == 128, "a pack is eight rows of four");

struct ParticleCollisionParameters2D
{
    uint32_t layerMask;
    int32_t maxCollisionShapes;
    float colliderForce;
    uint8_t collideWithDynamic;
    uint8_t multiplyForceBySize;
    uint8_t multiplyForceBySpeed;
    uint8_t multiplyForceByAngle;
};
static_assert(sizeof(ParticleCollisionParameters2D) == 16, "the parameters are 16 bytes");

// One particle's collision: where it started, its direction of travel, the contact normal, where it is put,
// the collider's instance ID and that of the collider's attached Rigidbody2D (the collider's without one).
struct ParticleCollision2D
{
    int32_t particleIndex;
    Vector3f start;
    Vector3f direction;
    Vector3f normal;
    Vector3f resolved;
    int32_t collider;
    int32_t body;
};
static_assert(sizeof(ParticleCollision2D) == 60, "a collision record is 60 bytes");

struct ParticleCollision2DQuery
{
    // The step's length for each column of every pack.
    float stepLength[4];
    const ParticlePack2D* packs;
    int32_t particleCount;
    ParticleCollisionParameters2D parameters;
    dynamic_array<ParticleCollision2D>* collisions;
    // The pushes particles give dynamic bodies, for ApplyParticleForces (records of 4-byte fields, so the
    // array's alignment is given, the record being declared only).
    dynamic_array<ColliderForceRecord, 4>* forces;
};

// Four particles' segments from A to B; a column inside or crossing a tested collider gets its flag set to 1
// (never cleared by the test).
struct ParticleTriggerPack2D
{
    uint32_t words[36];

    float AX(int column) const { return Word(4 + column); }
    float AY(int column) const { return Word(8 + column); }
    float BX(int column) const { return Word(16 + column); }
    float BY(int column) const { return Word(20 + column); }
    uint32_t& Flag(int column) { return words[32 + column]; }

private:
    float Word(int at) const
    {
        float value;
        std::memcpy(&value, &words[at], sizeof(value));
        return value;
    }
};
static_assert(sizeof(ParticleTriggerPack2D) == 144, "a trigger pack is 36 words");
