#pragma once
// The mip-streaming sample's scene ("Assets/Scenes/Streaming.zorva"): a perspective camera carrying a streaming
// controller looks at one quad under the unlit texture shader of the built-in resources. The quad's texture is
// large, marked for mip streaming, each of its levels one flat colour, and its levels are read from the scene's
// stream file. The quality levels start streamed textures kInitialLevel levels down; the controller's mip bias
// then keeps the texture kStreamedLevel levels down, coarser than the camera alone asks for, so the colour the
// quad shows tells which level streaming left on the device.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;
class Texture2D;

namespace streaming_sample_scene
{
constexpr const char* kSceneName = "Streaming";
// "Unlit-Texture.shader" in the built-in resources.
constexpr int64_t kShaderFileID = 7900;
constexpr float kX = 300.0f;
constexpr int32_t kTextureSize = 1024;
constexpr int32_t kLevelCount = 11;
// One colour per level, level 0 first.
constexpr uint8_t kLevelColours[kLevelCount][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                                   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {128, 0, 0},
                                                   {0, 128, 0},   {0, 0, 128},   {128, 128, 0}};
// The quad: kQuadSize units square, kQuadDistance ahead of the camera, filling about half the picture's height.
// On a 1334-pixel high screen at 60 degrees it asks for level 0.5 of the 1024 texels across; the bias of 3 makes
// that level 3, where the device alone would sample level 0 or 1.
constexpr float kQuadSize = 4.0f;
constexpr float kQuadDistance = 6.4f;
constexpr float kMipBias = 3.0f;
constexpr int32_t kStreamedLevel = 3;
// The quality levels' largest level reduction: the first upload's level.
constexpr int32_t kInitialLevel = 5;
constexpr float kBackground[3] = {0.2f, 0.2f, 0.2f};
} // namespace streaming_sample_scene

// The scene's objects (the camera's game object first); the texture, mesh and material are also appended to `made`,
// for the caller to destroy. `streamFile` is the stream file's name in the data folder, which the texture's levels
// are read from; `texture` is the streamed texture, whose pixels the caller writes there. False with `error`
// without the shader.
bool MakeStreamingSampleScene(Shader* shader, const std::string& streamFile, std::vector<Object*>& objects,
                              std::vector<Object*>& made, Texture2D*& texture, std::string& error);
