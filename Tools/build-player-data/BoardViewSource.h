#pragma once
// The board seen a second time: an orthographic camera over the board renders it into a 128 x 128 render
// texture (an off-screen camera, so before the main camera in the same frame), and an opaque quad in the main
// view, in front of everything else there, shows that texture. The numbers here place both; the player tests
// read them to find the board again inside the quad.

#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstdint>
#include <vector>

class Material;
class Mesh;
class Object;
class RenderTexture;

namespace board_view
{
constexpr int32_t kTextureSize = 128;
// The board camera: centred on the board's six tiles (x 0 to 2, y 0 to 1), half-height kCameraSize.
constexpr float kCameraX = 1.0f;
constexpr float kCameraY = 0.5f;
constexpr float kCameraSize = 1.5f;
// What the render texture shows around the tiles.
constexpr float kBackground[3] = {0.3f, 0.1f, 0.2f};
// The quad in the main view: centre and side, in world units, nearer the main camera than the scene.
constexpr float kQuadX = 1.6f;
constexpr float kQuadY = 4.3f;
constexpr float kQuadZ = -2.0f;
constexpr float kQuadSide = 1.8f;
// The quad's textured shader in the built-in resources ("shaders.txt").
constexpr int64_t kShaderFileID = 7900;
} // namespace board_view

// The assets made for the view; the two game objects are scene roots and go with the scene.
struct BoardViewAssets
{
    RenderTexture* texture = nullptr;
    Mesh* quad = nullptr;
    Material* material = nullptr;
};

// Appends the render texture, the board camera's and the quad's game objects with their components, the quad
// mesh and its material to `objects`. False when the textured shader is missing.
bool MakeBoardView(const std::vector<BuiltinShaderSource>& shaders, std::vector<Object*>& objects,
                   BoardViewAssets& made);
void DestroyBoardViewAssets(BoardViewAssets& made);
