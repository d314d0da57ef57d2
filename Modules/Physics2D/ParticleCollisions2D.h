#pragma once
// Particles against the 2D colliders of a scene: each particle's circle is swept over its step against the
// fixtures near the whole particle set, the earliest touch wins, and the particle is put outside the collider
// with a push for a dynamic body; trigger tests mark the particles inside or crossing listed colliders.

#include "Runtime/Interfaces/ParticleCollision2D.h"

#include <cstddef>

class Collider2D;
class PhysicsScene2D;

void FindParticleCollisions(PhysicsScene2D& scene, const ParticleCollision2DQuery& query, size_t packCount);
void TestParticleTriggers2D(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                            size_t colliderCount);
