#pragma once
// The crunched-texture sample's scene ("Assets/Scenes/Crunched.zorva"): an orthographic camera over one quad under
// the unlit texture shader of the built-in resources, whose texture is stored crunched (TextureFormat 28, the
// crunch kit's format, Tools/build-player-data/CrunchTextureEncoder.h) from kSourceImage with its mip levels. The
// player decrunches it into DXT1 blocks when it uploads the texture; point sampling shows each texel of level 0
// as a square of the screen.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;
class Texture2D;

namespace crunched_sample_scene
{
constexpr const char* kSceneName = "Crunched";
// "Unlit-Texture.shader" in the built-in resources.
constexpr int64_t kShaderFileID = 7900;
// The uncompressed source, in the player content ("content/player"); kTextureSize texels a side.
constexpr const char* kSourceImage = "textures/CrunchSample.png";
constexpr int32_t kTextureSize = 64;
// The camera shows kCameraSize units above and below its centre; the quad, kQuadSide units a side, fills the
// middle half of the picture's height.
constexpr float kCameraSize = 2.0f;
constexpr float kQuadSide = 2.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.1f};
} // namespace crunched_sample_scene

// The sample's texture, stored crunched (not readable, point sampled, clamped), for the caller to destroy; null with
// `error` without the source image or when it cannot be crunched.
Texture2D* MakeCrunchedSampleTexture(const std::string& content, std::string& error);

// A texture of `side` texels square and `mipCount` levels holding the crunched bytes as its pixels (format 28), for
// the caller to destroy; null with `error` when the engine refuses such a texture.
Texture2D* MakeCrunchedTexture(int32_t side, int32_t mipCount, const std::vector<uint8_t>& crunched,
                               std::string& error);

// The scene's objects (the camera's game object first); the texture, mesh and material are also appended to
// `made`, for the caller to destroy. False with `error` without the shader or the source image, or when the
// texture cannot be crunched.
bool MakeCrunchedSampleScene(Shader* shader, const std::string& content, std::vector<Object*>& objects,
                             std::vector<Object*>& made, std::string& error);
