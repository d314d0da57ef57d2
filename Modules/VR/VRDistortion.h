#pragma once
// The lens-distorted mirror: each eye texture drawn onto the screen through a grid mesh whose positions and
// texture coordinates the device's plug-in gives, so that the game window shows the eyes as the lenses do. The
// eye-texture manager owns the resources and draws through them in mirror mode 5. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class Material;
class Mesh;
class RenderTexture;
class Shader;
class Texture;
struct VRDeviceBlock;

struct VRDistortionResources
{
    PPtr<Shader> shader;
    PPtr<Material> material;
    // Held by reference: a mesh destroyed elsewhere no longer resolves and is built again.
    PPtr<Mesh> eyeMeshes[2];
    // Both eye meshes combined, for the double-wide layout.
    PPtr<Mesh> combinedMesh;
};

namespace VRDistortion
{
// The grid the plug-in asks for: its columns and rows, 40 each where the block says 0.
int32_t GridColumns(const VRDeviceBlock& block);
int32_t GridRows(const VRDeviceBlock& block);
// Indices of a grid: two triangles per cell.
int64_t GridIndexCount(int32_t columns, int32_t rows);

// Fills `mesh` with the plug-in's grid for the eye: positions into the eye's half of the screen; texture
// coordinates divided by `divisor` and, with `half` for the right eye, shifted into the texture's right half.
// False (the mesh left empty) without a callback or with a grid the plug-in's indices do not fit.
bool BuildDistortionMesh(const VRDeviceBlock& block, int32_t eye, Mesh& mesh, bool half, float divisor);
// Shader, material and one mesh per eye; meshes are rebuilt only when the plug-in says the distortion changed.
void PrepareSeparate(VRDistortionResources& resources, const VRDeviceBlock& block);
// Draws the left and right textures through their meshes into the target (null: the back buffer).
void DrawSeparate(VRDistortionResources& resources, Texture* left, Texture* right, RenderTexture* target);
// As PrepareSeparate with each eye addressing its half of one double-wide texture, both combined into one mesh.
void PrepareDoubleWide(VRDistortionResources& resources, const VRDeviceBlock& block);
void DrawDoubleWide(VRDistortionResources& resources, Texture* texture);
void ReleaseDistortionResources(VRDistortionResources& resources);
} // namespace VRDistortion
