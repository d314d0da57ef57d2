#pragma once
// The sample unit skeleton in the first scene, left of the board: a game object with a mesh renderer and the
// skeleton kit's scene component playing the unit's "base" animation in a loop, drawn from a skeleton data
// asset over the unit's JSON text, its atlas text and a default-sprite material on its PNG page (all three
// from "<content>/skeletons"). All of it is written into the scene's own file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class MonoScript;
class Object;
class Shader;
class Sprite;
class Texture2D;

namespace Zorva::Kits::Skeletons
{
class SkeletonDataAsset;
}

namespace sample_skeleton
{
constexpr float kX = -1.55f;
constexpr float kY = -0.5f;
} // namespace sample_skeleton

// The sample scenes' orthographic camera (tag "MainCamera"), `size` units from the picture's centre to its top,
// at z -10 over a solid background; false with `error` when the camera cannot be added.
bool AddSampleCamera(const char* name, float size, const float (&background)[3], std::vector<Object*>& objects,
                     std::string& error);
// A sample character: a game object at (x, y) with a mesh renderer and the skeleton kit's scene component over
// the data asset; null with `error` when a component cannot be added.
GameObject* AddSkeletonCharacter(const char* name, float x, float y, Zorva::Kits::Skeletons::SkeletonDataAsset* asset,
                                 MonoScript& skeletonScript, std::vector<Object*>& objects, std::string& error);

// A readable, point-sampled texture: a square of one colour inside `border` transparent texels on every side,
// appended to `objects` and `made` (the caller destroys it); null when it cannot be made.
Texture2D* AddFlatTexture(const char* name, const uint8_t (&colour)[3], int32_t side, std::vector<Object*>& objects,
                          std::vector<Object*>& made, int32_t border = 0);
// The sprite of such a square inside one transparent texel at `pixelsPerUnit`, pivot at its centre, also
// appended to both; null when it cannot be made. The clear border keeps the sprite's edges from drawing texels
// beyond it (wrapped or clamped) where a multisampled screen samples just outside a quad, as a packed atlas's
// padding does: the skin samples' clones copy the pixels inside it.
Sprite* AddFlatSprite(const char* name, const uint8_t (&colour)[3], int32_t side, float pixelsPerUnit,
                      std::vector<Object*>& objects, std::vector<Object*>& made);

// A square quad `side` units wide in the xy plane, facing -z, its texture coordinates spanning the unit square
// once; appended to `objects` and `made`.
Mesh* MakeSampleQuadMesh(const char* name, float side, std::vector<Object*>& objects, std::vector<Object*>& made);
// A game object drawing `mesh` with `material` through a mesh filter and renderer, appended to `objects`; null
// when a component cannot be added.
MeshRenderer* AddMeshObject(const char* name, Mesh* mesh, Material* material, std::vector<Object*>& objects);

class SampleSkeleton
{
public:
    SampleSkeleton() = default;
    // The texts, the page and its material go once the scene is written; the game object with the scene's roots.
    ~SampleSkeleton();
    SampleSkeleton(const SampleSkeleton&) = delete;
    SampleSkeleton& operator=(const SampleSkeleton&) = delete;

    // False with `error` when a file is missing or unreadable or the kit's classes are not listed.
    bool Add(const std::string& content, Shader* spriteShader, const std::vector<std::pair<int64_t, Object*>>& scripts,
             std::vector<Object*>& objects, std::string& error);
    // A data asset over "<content>/skeletons/<name>.json", its atlas and its PNG page, with its texts, page and
    // material, appended to the objects; null with `error` when a file is missing or unreadable. With a shared
    // page the atlas's regions lie on that texture (written by its owner), and no PNG is read.
    Zorva::Kits::Skeletons::SkeletonDataAsset* MakeAsset(const std::string& content, const std::string& name,
                                                         Shader* spriteShader,
                                                         const std::vector<std::pair<int64_t, Object*>>& scripts,
                                                         std::vector<Object*>& objects, std::string& error,
                                                         Texture2D* sharedPage = nullptr);

private:
    std::vector<Object*> m_Assets;
};
