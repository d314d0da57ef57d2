#pragma once
// The engine's showcase scene ("Assets/Scenes/Showcase.zorva", opened with "-scene Showcase"): the
// engine-feature samples in one view under the sample camera. Its lines ("<content>/player/showcase.txt") make
// the board's sprites on their sliced panel with the marker in a sorting group, the sample light, particles,
// script samples and 3D text, and the probe with its mesh tile (the probe adds a red sprite beside it); the
// objects below are added to them: the sprite mask that clips a bar to the first board row, the board view (a
// second camera's render texture on a quad), the sample UI screen over the scene, the sample unit skeleton left of
// the board, and a tile whose material's colour turns with the shaders' time ("_Time"). Everything goes into the
// scene's own file.

#include "Tools/build-player-data/BoardViewSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/SampleUiSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class Shader;
class Transform;
struct BuiltinShaderSource;

namespace showcase_scene
{
constexpr const char* kSceneName = "Showcase";
// The scene's lines, in "<content>/player".
constexpr const char* kSourceFile = "showcase.txt";
// The time tile: its centre and side in the sample camera's view, and its shader in the built-in resources,
// which colours it (0.5 + 0.5 cos(t + k 2 pi / 3)) for k = 0, 1, 2 from the shaders' time t ("_Time".y).
constexpr float kTimeTileX = -2.0f;
constexpr float kTimeTileY = -3.2f;
constexpr float kTimeTileSide = 1.0f;
constexpr int64_t kTimeShaderFileID = 7017;
} // namespace showcase_scene

class ShowcaseObjects
{
public:
    ShowcaseObjects() = default;
    // The assets go once the scene is written; the game objects go with the scene's roots.
    ~ShowcaseObjects();
    ShowcaseObjects(const ShowcaseObjects&) = delete;
    ShowcaseObjects& operator=(const ShowcaseObjects&) = delete;

    // Appends the objects to the scene's, the mask under `firstRow`; false with `error` when a shader, a file or
    // a script class is missing. Sprites draw with `spriteShader`, the mask with `maskShader`, the screen's texts
    // with `font`.
    bool Add(const std::string& content, const std::vector<std::pair<int64_t, Object*>>& scripts,
             const std::vector<BuiltinShaderSource>& shaders, Shader* spriteShader, Shader* maskShader, Object* font,
             Transform& firstRow, std::vector<Object*>& objects, std::string& error);

private:
    bool AddTimeTile(Shader* shader, std::vector<Object*>& objects, std::string& error);

    SampleSkeleton m_Skeletons;
    SampleUiScreen m_Screen;
    BoardViewAssets m_BoardView;
    std::vector<Object*> m_MaskAssets;
    std::vector<Object*> m_Made;
};
