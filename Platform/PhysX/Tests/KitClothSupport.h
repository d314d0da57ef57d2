/*
 * Builds a complete physics world per ClothKit object, so every test that makes its own starts
 * from a fresh scene. A Grid holds particles and triangles in plain vectors; Make cooks them into
 * a fabric, creates a cloth from it and adds that to the scene. Step then advances the scene, and
 * Particles copies the state out for measuring. The kit owns what Make returns, so callers never
 * release a cloth themselves.
 */
#pragma once
// A cloth scene stepped inline at 0.02 s with gravity, and grids of particles to cook cloths from, for the
// cloth tests.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCloth.h"
#include "PhysX/PxPhysics.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit_cloth_support
{
using namespace physx;

constexpr float kClothStep = 0.02f;

inline PxFilterFlags ClothTestShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                              PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// A side × side grid of particles `spacing` apart in the xz plane (or xy when hanging), row 0 pinned when asked.
struct Grid
{
    // Particle (r, c) sits at index r * side + c; the triangles rely on this order.
    int side;
    std::vector<PxClothParticle> particles;
    std::vector<PxU32> triangles;

    Grid(int n, float spacing, bool hanging, bool pinTopRow) : side(n)
    {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                const PxVec3 p = hanging ? PxVec3(c * spacing, -r * spacing, 0) : PxVec3(c * spacing, 0, r * spacing);
                // An inverse weight of 0 pins a particle, since nothing can then accelerate it.
                particles.push_back(PxClothParticle(p, pinTopRow && r == 0 ? 0.0f : 1.0f));
            }
        for (int r = 0; r + 1 < n; ++r)
            for (int c = 0; c + 1 < n; ++c)
            {
                // With n = 3, the cell at r = 1, c = 0 has a = 3, b = 4, d = 6, e = 7 and gives
                // triangles 3-6-4 and 4-6-7.
                const PxU32 a = PxU32(r * n + c), b = a + 1, d = a + PxU32(n), e = d + 1;
                triangles.insert(triangles.end(), {a, d, b, b, d, e});
            }
    }
    // The descriptor points into this grid's vectors, so the grid must outlive it, stay unchanged
    // meanwhile and hold at least one particle.
    PxClothMeshDesc Desc() const
    {
        PxClothMeshDesc desc;
        desc.points.data = &particles[0].pos;
        desc.points.stride = sizeof(PxClothParticle);
        desc.points.count = PxU32(particles.size());
        desc.invMasses.data = &particles[0].invWeight;
        desc.invMasses.stride = sizeof(PxClothParticle);
        desc.invMasses.count = PxU32(particles.size());
        desc.triangles.data = triangles.data();
        // Three 4-byte indices per triangle.
        desc.triangles.stride = 12;
        desc.triangles.count = PxU32(triangles.size() / 3);
        return desc;
    }
};

class ClothKit
{
public:
    ClothKit()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxRegisterCloth(*physics);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = ClothTestShader;
        scene = PxCreateClothScene(*physics, desc);
    }
    ~ClothKit()
    {
        // Users go before what they use: cloths before their fabrics, both before the scene, and
        // the foundation last.
        for (PxCloth* cloth : cloths)
            cloth->release();
        for (PxClothFabric* fabric : fabrics)
            fabric->release();
        if (scene != nullptr)
            scene->release();
        physics->release();
        foundation->release();
    }
    PxCloth* Make(const Grid& grid, const PxTransform& pose = PxTransform())
    {
        PxClothFabric* fabric = PxClothFabricCreate(*physics, grid.Desc(), PxVec3(0, -1, 0), true);
        if (fabric == nullptr)
            return nullptr;
        // Recorded before the cloth is created, so the destructor releases the fabric even if that
        // creation fails.
        fabrics.push_back(fabric);
        PxCloth* cloth = PxCreateCloth(*physics, pose, *fabric, grid.particles.data(), PxClothFlags());
        if (cloth == nullptr)
            return nullptr;
        // At 0.02 s a step, 300 per second gives 6 solver iterations per step.
        cloth->setSolverFrequency(300);
        scene->addActor(*cloth);
        cloths.push_back(cloth);
        return cloth;
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // A failed assertion leaves only Step; the calling test carries on.
            ASSERT_TRUE(scene->simulate(kClothStep));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }
    std::vector<PxClothParticle> Particles(PxCloth& cloth)
    {
        PxClothParticleData* data = cloth.lockParticleData(PxDataAccessFlag::eREADABLE);
        // Copied under the lock, so the result stays valid after later steps. Positions are
        // relative to the cloth's pose.
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.getNbParticles());
        data->unlock();
        return out;
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxClothScene* scene;
    std::vector<PxCloth*> cloths;
    std::vector<PxClothFabric*> fabrics;
};

inline float Distance(const PxVec3& a, const PxVec3& b)
{
    return (a - b).magnitude();
}

} // namespace kit_cloth_support
