#pragma once
// The real-time GI sample's scene ("Assets/Scenes/RealtimeGI.zorva", opened with "-scene RealtimeGI"): a camera
// looks straight down at a white floor beside a black wall, both under the "Standard" shader of the built-in
// resources and lit only through their dynamic lightmaps, which the GI kit solves from the scene's GI data (one
// system filling one atlas, and a probe set of four light probes, baked into the player data under
// "Assets/Scenes/GI/RealtimeGI"), with no ambient light. A directional light shines on the floor at 60 degrees
// from its normal. The wall's painter script (Sample.WallPainter) paints it green through a property block in the
// Update of frame kPaintFrame, from when on it bounces green light onto the floor; the light's turner script
// (Sample.SunTurner) turns it to shine upwards in the Update of frame kTurnFrame. The frames are those the player's
// "-frames" and its input scripts count, from the first after the splash screen.

#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class Shader;

namespace realtime_gi_sample_scene
{
constexpr const char* kSceneName = "RealtimeGI";
constexpr const char* kScenePath = "Assets/Scenes/RealtimeGI.zorva";
// "Standard.shader" in the built-in resources: its meta pass hands each plane's colour to the GI kit.
constexpr int64_t kShaderFileID = 7106;
constexpr float kCameraSize = 1.5f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.3f};
// sRGB before the engine's conversion to linear; intensity 1, bounce intensity 1.
constexpr float kLightColour[3] = {1.0f, 0.8f, 0.4f};
constexpr float kLightAngleDegrees = 60.0f;
// The planes' own colours (gamma space): the floor white, the wall black until its painter makes it green
// (0, 0.9, 0) in the Update of frame kPaintFrame, so that only the green channel of the floor ever holds light
// the wall bounced.
constexpr float kFloorColour[3] = {1.0f, 1.0f, 1.0f};
constexpr float kWallColour[3] = {0.0f, 0.0f, 0.0f};
constexpr int32_t kPaintFrame = 20;
constexpr const char* kPaintedLine = "WallPainter: painted green in frame ";
constexpr int32_t kTurnFrame = 40;
constexpr const char* kTurnedLine = "SunTurner: turned away in frame ";
} // namespace realtime_gi_sample_scene

// The scene's objects (the lightmap settings last) and its baked GI data, whose files the caller writes under the
// player data folder; the meshes, material, light probes and settings are also appended to `made`. False with
// `error` without the shader or the turner script.
bool MakeRealtimeGISampleScene(Shader* shader, const std::vector<std::pair<int64_t, Object*>>& scripts,
                               std::vector<Object*>& objects, std::vector<Object*>& made,
                               gi_data_source::SceneData& giData, std::string& error);
