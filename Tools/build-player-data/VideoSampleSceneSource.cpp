/*
 * Builds a scene in which two players show one clip, looked up in the resource list: one on the
 * camera's far plane with sound, the other silently through a quad's material. Clip and shader are
 * checked before anything is created. A later failure returns false and leaves in the lists what
 * was added until then, so the caller has to clear up in both cases the same way.
 */
#include "Tools/build-player-data/VideoSampleSceneSource.h"

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/VideoClipSource.h"

using namespace video_sample_scene;

namespace
{
// Takes the first entry with the sample's path, so MakeSampleVideoClipAsset must have filled the
// list before. An entry of another type becomes null in the dynamic_cast, which the caller treats
// like a missing clip.
VideoClip* ListedClip(const std::vector<GameSettingsAsset>& resources)
{
    for (const GameSettingsAsset& asset : resources)
        if (asset.resourcePath == sample_video::kClip)
            return dynamic_cast<VideoClip*>(asset.asset);
    return nullptr;
}

// Plays the clip from awake, looping, with its one track as the settings say.
void SetUpPlayer(VideoPlayer& player, VideoClip& clip, int32_t renderMode)
{
    player.m_VideoClip = &clip;
    player.m_DataSource = kVideoSourceClip;
    player.m_RenderMode = renderMode;
    player.m_AspectRatio = kVideoAspectStretch;
    player.m_Looping = true;
    player.m_PlayOnAwake = true;
    player.m_WaitForFirstFrame = true;
    player.m_SkipOnDrop = true;
    player.m_TargetMaterialProperty = GetPropertyID("_MainTex");
    player.m_ControlledAudioTrackCount = clip.GetAudioTrackCount();
    // These four lists run in parallel, one entry per track. The audio source entries start out
    // empty, so a caller that wants a source sets it after this call.
    player.m_EnabledAudioTracks.clear();
    player.m_TargetAudioSources.clear();
    player.m_DirectAudioVolumes.clear();
    player.m_DirectAudioMutes.clear();
    for (uint16_t track = 0; track < player.m_ControlledAudioTrackCount; ++track)
    {
        player.m_EnabledAudioTracks.push_back(true);
        player.m_TargetAudioSources.push_back(PPtr<AudioSource>());
        player.m_DirectAudioVolumes.push_back(1.0f);
        player.m_DirectAudioMutes.push_back(false);
    }
}
} // namespace

bool MakeVideoSampleScene(const std::vector<GameSettingsAsset>& resources, Shader* quadShader,
                          std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    VideoClip* clip = ListedClip(resources);
    if (clip == nullptr || quadShader == nullptr)
    {
        error = clip == nullptr ? "no sample clip for the video sample" : "no unlit texture shader for the video sample";
        return false;
    }
    if (!AddSampleCamera("Video_Camera", kCameraSize, kBackground, objects, error))
        return false;
    // Relies on `objects` being empty on entry, so that the camera's game object is its first
    // element. With anything before it, front() would be another object and the unchecked cast
    // would be wrong.
    auto& cameraObject = static_cast<GameObject&>(*objects.front());
    Camera* camera = cameraObject.QueryComponent<Camera>();
    auto* listener = static_cast<AudioListener*>(AddComponent(cameraObject, TypeOf<AudioListener>(), nullptr, nullptr));
    auto* source = static_cast<AudioSource*>(AddComponent(cameraObject, TypeOf<AudioSource>(), nullptr, nullptr));
    auto* farPlayer = static_cast<VideoPlayer*>(AddComponent(cameraObject, TypeOf<VideoPlayer>(), nullptr, nullptr));
    if (listener == nullptr || source == nullptr || farPlayer == nullptr)
    {
        error = "cannot add the video sample's camera player";
        return false;
    }
    objects.push_back(listener);
    objects.push_back(source);
    objects.push_back(farPlayer);
    // A blend of 0 makes the sound plain 2D, so it doesn't fade with distance from the listener.
    source->SetSpatialBlend(0.0f);
    SetUpPlayer(*farPlayer, *clip, kVideoRenderFarPlane);
    farPlayer->m_TargetCamera = camera;
    farPlayer->m_AudioOutputMode = kVideoAudioThroughAudioSource;
    // Has to follow SetUpPlayer, which resets this list. A clip without audio tracks leaves it
    // empty, and then there is no entry to set.
    if (!farPlayer->m_TargetAudioSources.empty())
        farPlayer->m_TargetAudioSources[0] = source;

    Material* material = Material::CreateMaterial(quadShader, 0);
    material->SetName("VideoQuad");
    // Listed twice: as a part of the scene and as something the caller must destroy. The quad and
    // its components go into `objects` only.
    objects.push_back(material);
    made.push_back(material);
    Mesh* mesh = MakeSampleQuadMesh("VideoQuad", kQuadSide, objects, made);
    GameObject& quad = CreateGameObject("VideoQuad", "Transform", nullptr);
    // The quad is 100 wide, so moving its centre to x = -50 makes it span -100 to 0.
    quad.QueryComponent<Transform>()->SetLocalPosition(Vector3f(-kQuadSide / 2, 0.0f, 0.0f));
    objects.push_back(&quad);
    objects.push_back(quad.QueryComponent<Transform>());
    auto* filter = static_cast<MeshFilter*>(AddComponent(quad, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(quad, TypeOf<MeshRenderer>(), nullptr, nullptr));
    auto* quadPlayer = static_cast<VideoPlayer*>(AddComponent(quad, TypeOf<VideoPlayer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr || quadPlayer == nullptr)
    {
        error = "cannot add the video sample's quad";
        return false;
    }
    objects.push_back(filter);
    objects.push_back(renderer);
    objects.push_back(quadPlayer);
    filter->SetSharedMesh(mesh);
    // The slot has to exist before SetMaterial fills index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    SetUpPlayer(*quadPlayer, *clip, kVideoRenderMaterialProperty);
    quadPlayer->m_TargetMaterialRenderer = renderer;
    // Both players run the same clip; with sound here too, its track would be heard twice.
    quadPlayer->m_AudioOutputMode = kVideoAudioNone;
    return true;
}
