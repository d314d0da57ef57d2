#pragma once
// ZorvaEngine.ParticleSystemRenderer of the particle module: the renderer's mode and the meshes it draws
// particles with.

#include "ScriptAPI/Core/Renderer.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class Mesh;

class ParticleSystemRenderer final : public Renderer
{
    TARVIK_CLASS(ParticleSystemRenderer, Renderer)

public:
    ParticleSystemRenderer() = default;

    int32_t get_renderMode();
    // The renderer's meshes into meshes from index 0, as many as both hold; the rest keep theirs. Returns how
    // many were written.
    int32_t GetMeshes(Tarvik::Array<Mesh*>* meshes);
};
} // namespace ZorvaEngine
