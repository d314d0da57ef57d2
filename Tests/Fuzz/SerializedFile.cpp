// Fuzzes serialized files: the input is opened as a file from memory, then every object of a creatable
// class is produced unpublished and read with the fast or tolerant pass, as the persistent manager reads
// it. The first input byte chooses the options (built-in resources or not); the rest is the file.
// An empty corpus is seeded with fonts as every stored version wrote them (grid fonts of versions 1 to 3, the
// descent-less version 4, the built-in dynamic font of version 5), sprites of versions 1 and 2, a localization
// asset, render settings as every stored version wrote them (1 to 9), light-probe assets, lightmap settings of
// version 9 and with a scene mapping and lightmaps pointing past their lists, graphics settings with cameras of
// extreme planes, viewports and sensors and shadowed lights of every type, and canvases (versions 2 and 3), a
// canvas renderer and a canvas group, animation clips (plain and compressed) on a legacy player, and nested
// sorting groups of sprite renderers in every draw mode with an atlas and a sprite naming an atlas nobody has,
// texture arrays of zero, negative and huge sizes and data sizes that do not match, and custom render textures
// of zero and huge sizes with zone lists of every length, passes past the shader's and a period that is no number,
// and audio settings of both stored versions with values out of every range, and 2D physics settings (the version
// before auto-sync), materials and rigid bodies (legacy and current layouts) out of every range. Audio settings
// read also build their sound system, on the sound kit's test capture, and mix a block. Wind zones and tree wind
// assets (values that are not numbers, stored groups missing) are listed and registered and run for ten frames.
// Playable directors of stored versions 1 to 3 bind objects and files the file does not have and list their
// exposed references out of order. Beside them, the serialized files of the sample player data the data builder
// writes: its levels, its global managers and its asset files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "FMOD/FMODHost.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/StoredAudioSettings.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Localization/LocalizationAsset.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Tests/StoredFontLayout.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/Tests/StoredCanvasLayout.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Tests/StoredSpriteLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/ProjectorStoredLayout.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tests/Fuzz/AudioMixerSeeds.h"
#include "Tests/Fuzz/DirectorSeeds.h"
#include "Tests/Fuzz/FuzzCameraSeeds.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzPlayerData.h"
#include "Tests/Fuzz/LegacyEffectsSeeds.h"
#include "Tests/Fuzz/ProjectorSkyboxSeeds.h"
#include "Tests/Fuzz/SpriteSceneSeeds.h"
#include "Tests/Fuzz/WindSeeds.h"
#include "Tests/Support/LightProbeAssetBuilder.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/BuiltinFontSource.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Objects are read the way the loading thread reads them, but never published or awakened: what is
// left of them is taken apart here, links first.
void Discard(Object* object)
{
    if (GameObject* gameObject = object_cast<GameObject>(object))
        gameObject->GetComponentContainerInternal().clear();
    if (Component* component = object_cast<Component>(object))
        component->SetGameObjectInternal(nullptr);
    DeleteObjectAndUnregister(object);
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& file)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(0);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// One object of an older layout, with its own type tree, as file ID 1.
template <class StoredLayout> std::vector<uint8_t> StoredLayoutFile(StoredLayout& stored, const RuntimeType* objectType)
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStoredLayout(stored, objectType->className, tree, bytes);

    SerializedFileWriter file;
    SerializedFileWriter::Type type;
    type.classID = objectType->GetPersistentTypeID();
    type.tree = &tree;
    file.types.push_back(type);
    SerializedFileWriter::Object object;
    object.localIdentifier = 1;
    object.bytes.assign(bytes.begin(), bytes.end());
    file.objects.push_back(object);
    return file.Write();
}

// Render settings as a build of that version stored them: one ambient colour up to version 1, the intensity
// under its old name up to version 3, the shadow colour under its old name up to version 7, no radiance flag
// before version 9.
struct StoredRenderSettings
{
    int version = 1;
    bool fog = true;
    ColorRGBAf fogColor = ColorRGBAf(0.4f, 0.5f, 0.6f, 1);
    int32_t fogMode = 1;
    float density = 0.05f, start = 5, end = 50;
    ColorRGBAf sky = ColorRGBAf(0.3f, 0.3f, 0.4f, 1), equator = ColorRGBAf(0.2f, 0.2f, 0.2f, 1),
               ground = ColorRGBAf(0.1f, 0.05f, 0, 1), shadow = ColorRGBAf(0.4f, 0.4f, 0.6f, 1);
    float intensity = 0.8f, reflectionIntensity = 0.9f;
    int32_t ambientMode = 1, resolution = 100, bounces = 0;
    SphericalHarmonicsL2 probe{};
    bool radiance = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(fog, "m_Fog");
        transfer.Align();
        transfer.Transfer(fogColor, "m_FogColor");
        transfer.Transfer(fogMode, "m_FogMode");
        transfer.Transfer(density, "m_FogDensity");
        transfer.Transfer(start, "m_LinearFogStart");
        transfer.Transfer(end, "m_LinearFogEnd");
        if (version <= 1)
            transfer.Transfer(sky, "m_AmbientLight");
        else
        {
            transfer.Transfer(sky, "m_AmbientSkyColor");
            transfer.Transfer(equator, "m_AmbientEquatorColor");
            transfer.Transfer(ground, "m_AmbientGroundColor");
            transfer.Transfer(intensity, version <= 3 ? "m_AmbientSkyboxAmount" : "m_AmbientIntensity");
            transfer.Transfer(ambientMode, "m_AmbientMode");
            transfer.Align();
        }
        transfer.Transfer(shadow, version <= 7 ? "m_MixedShadowColor" : "m_SubtractiveShadowColor");
        transfer.Transfer(resolution, "m_DefaultReflectionResolution");
        transfer.Transfer(bounces, "m_ReflectionBounces");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
        transfer.Transfer(probe, "m_AmbientProbe");
        if (version >= 9)
            transfer.Transfer(radiance, "m_UseRadianceAmbientProbe");
    }
};

// A light as a build of that version stored it: no cookie size up to version 2, the old "lit" flag up to
// version 6 and a bake mask in its baking output before version 2 of that record, no inner angle or colour
// temperature before the versions that brought them.
struct StoredFuzzLight
{
    int version = 9;
    int32_t type = 0;
    ColorRGBAf color = ColorRGBAf(1, 0.5f, 0.25f, 1);
    float intensity = 2, range = 10, spotAngle = 40, innerSpotAngle = 20, cookieSize = 5;
    int32_t shadowType = 2;
    float strength = 1.5f, nearPlane = 0.0001f;
    int32_t bakeMask = 0x20001;
    bool lit = true;
    int32_t lightmapping = 3, renderMode = 2;
    Vector2f areaSize = Vector2f(2, 1);
    struct Baking
    {
        int version;
        int32_t mask;
        static const char* GetTypeString() { return "LightBakingOutput"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            if (version <= 1)
                transfer.Transfer(mask, "lightmapBakeMask");
            else
            {
                int32_t index = -1, channel = 3;
                transfer.Transfer(index, "probeOcclusionLightIndex");
                transfer.Transfer(channel, "occlusionMaskChannel");
            }
        }
    };
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        if (version >= 9)
            transfer.Transfer(innerSpotAngle, "m_InnerSpotAngle");
        if (version >= 3)
            transfer.Transfer(cookieSize, "m_CookieSize");
        Baking baking{version >= 7 ? 2 : 1, bakeMask};
        transfer.Transfer(baking, "m_BakingOutput");
        if (version <= 6)
        {
            transfer.Transfer(lit, "m_ActuallyLightmapped");
            transfer.Align();
        }
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(lightmapping, "m_Lightmapping");
        transfer.Transfer(areaSize, "m_AreaSize");
        transfer.Transfer(intensity, version >= 4 ? "m_BounceIntensity" : "m_IndirectIntensity");
    }
};

// Lightmap settings as version 9 wrote them: the shadow-mask switch in "m_ShadowMaskMode", lists of mismatched
// lengths.
struct StoredLightmapSettingsV9
{
    int32_t shadowMaskMode = 2;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(9);
        EnlightenSceneMapping mapping;
        EnlightenSystemInformation system;
        system.rendererIndex = 5;
        system.rendererSize = 0xFFFFFFFFu;
        mapping.GetSystems().push_back(system);
        transfer.Transfer(mapping, "m_EnlightenSceneMapping");
        PPtr<Object> probes;
        transfer.Transfer(probes, "m_LightProbes");
        dynamic_array<LightmapData> lightmaps(2, LightmapData(), kMemTempAlloc);
        transfer.Transfer(lightmaps, "m_Lightmaps");
        transfer.Align();
        int32_t mode = 3;
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Align();
        GISettings gi;
        transfer.Transfer(gi, "m_GISettings");
        transfer.Align();
        transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
    }
};

// Lightmap settings whose scene mapping points past its own lists (renderers of systems that do not exist, a
// system whose renderers and atlas lie beyond the lists, terrain chunks past the systems, an empty atlas run)
// and whose lightmaps name an object of another class.
LightmapSettings* MakeOutOfRangeLightmapSettings(Object* wrongClass)
{
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    renderer.systemId = 40;
    mapping.GetRenderers().push_back(renderer);
    renderer.systemId = -3;
    mapping.GetRenderers().push_back(renderer);
    EnlightenSystemInformation system;
    system.rendererIndex = 0xFFFFFFF0u;
    system.rendererSize = 0x7FFFFFFFu;
    system.atlasIndex = 0x7FFFFFFF;
    mapping.GetSystems().push_back(system);
    system.rendererIndex = 1;
    system.rendererSize = 0;
    system.atlasIndex = -8;
    mapping.GetSystems().push_back(system);
    EnlightenSystemAtlasInformation atlas;
    atlas.firstSystemId = 99;
    mapping.GetSystemAtlases().push_back(atlas);
    EnlightenTerrainChunksInformation terrain;
    terrain.firstSystemId = 1;
    terrain.numChunksInX = 1 << 20;
    terrain.numChunksInY = 1 << 20;
    mapping.GetTerrainChunks().push_back(terrain);
    mapping.GetProbesets().push_back(Hash128());
    dynamic_array<LightmapData> lightmaps(3, LightmapData(), kMemTempAlloc);
    lightmaps[1].m_Lightmap.SetInstanceID(wrongClass->GetInstanceID());
    lightmaps[2].m_ShadowMask.SetInstanceID(wrongClass->GetInstanceID());
    settings->SetLightmaps(lightmaps);
    settings->SetLightProbes(object_cast<LightProbes>(wrongClass));
    settings->SetLightmapsMode(7);
    return settings;
}

void WriteLightingSeeds(const std::string& folder)
{
    StoredLightmapSettingsV9 lightmapsV9;
    WriteSeed(folder, "lightmap-settings-v9.assets", StoredLayoutFile(lightmapsV9, TypeOf<LightmapSettings>()));
    lightmapsV9.shadowMaskMode = -1;
    WriteSeed(folder, "lightmap-settings-v9-no-mask.assets",
              StoredLayoutFile(lightmapsV9, TypeOf<LightmapSettings>()));
    for (int version = 1; version <= 8; ++version)
    {
        StoredRenderSettings stored;
        stored.version = version;
        for (int i = 0; i < 27; ++i)
            stored.probe.sh[i] = 0.01f * float(i);
        const std::string name = "render-settings-v" + std::to_string(version) + ".assets";
        WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<RenderSettings>()));
    }
    // Lights of every stored version and type, with values outside their ranges.
    for (int version = 1; version <= 9; ++version)
        for (int32_t type = 0; type <= 5; ++type)
        {
            StoredFuzzLight stored;
            stored.version = version;
            stored.type = type;
            stored.intensity = type == 3 ? 0.002f : 2.0f;
            stored.range = type == 2 ? -3.0f : 10.0f;
            const std::string name = "light-v" + std::to_string(version) + "-type" + std::to_string(type) + ".assets";
            WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<Light>()));
        }
    // The running version with the classes' own trees, and light probes with and without a mesh.
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    settings->SetAmbientMode(RenderSettings::kAmbientFlat);
    LightProbeAssetBuilder mesh;
    mesh.AddLattice(1, 2.0f);
    LightProbes* probes = mesh.Build("Lattice");
    LightProbeAssetBuilder loose;
    loose.AddProbe(Vector3f(0, 0, 0));
    LightProbes* single = loose.Build("Loose");
    for (bool trees : {true, false})
    {
        ObjectFileWriter writer({{1, settings}, {2, probes}, {3, single}});
        writer.withTypeTrees = trees;
        WriteSeed(folder, trees ? "lighting-v9.assets" : "lighting-v9-plain.assets", writer.Write());
    }
    LightmapSettings* lightmaps = MakeOutOfRangeLightmapSettings(probes);
    for (bool trees : {true, false})
    {
        ObjectFileWriter writer({{1, lightmaps}, {2, probes}, {3, settings}});
        writer.withTypeTrees = trees;
        WriteSeed(folder, trees ? "lightmaps-out-of-range.assets" : "lightmaps-out-of-range-plain.assets",
                  writer.Write());
    }
    DestroyObjectHighLevel(lightmaps);
    DestroyObjectHighLevel(single);
    DestroyObjectHighLevel(probes);
    DestroyObjectHighLevel(settings);
}

// A texture array as stored, its sizes and data free of the checks a texture made in code passes.
struct StoredTextureArraySeed
{
    int32_t width = 4, height = 4, depth = 3, mipCount = 1;
    int32_t format = 8;
    uint32_t dataSize = 0;
    bool readable = true;
    std::vector<uint8_t> image;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        core::string name("Seed array");
        transfer.Transfer(name, "m_Name");
        int32_t colorSpace = 1;
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(depth, "m_Depth");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(dataSize, "m_DataSize");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Align();
        uint32_t length = uint32_t(image.size());
        transfer.TransferTypeless(length, "image data", MetaHideInEditor);
        transfer.TransferTypelessData(length, image.data());
    }
};

void WriteTextureDataSeeds(const std::string& folder)
{
    struct ArrayCase
    {
        const char* name;
        int32_t width, height, depth, mipCount;
        uint32_t dataSize, imageBytes;
    };
    const ArrayCase arrays[] = {
        {"array-fits", 4, 4, 3, 1, 192, 192},
        {"array-zero-width", 0, 4, 3, 1, 0, 0},
        {"array-negative-height", 4, -4, 3, 1, 192, 192},
        {"array-huge-depth", 4, 4, 0x7FFFFFFF, 1, 64, 64},
        {"array-mips-past-the-chain", 4, 4, 2, 40, 128, 128},
        {"array-data-short", 16, 16, 4, 5, 5440, 100},
        {"array-data-size-zero", 4, 4, 3, 1, 0, 192},
    };
    for (const ArrayCase& c : arrays)
    {
        StoredTextureArraySeed stored;
        stored.width = c.width;
        stored.height = c.height;
        stored.depth = c.depth;
        stored.mipCount = c.mipCount;
        stored.dataSize = c.dataSize;
        stored.image.assign(c.imageBytes, 0x5A);
        WriteSeed(folder, (std::string(c.name) + ".assets").c_str(),
                  StoredLayoutFile(stored, TypeOf<Texture2DArray>()));
    }
    Texture2DArray* array = CreateObjectFromCode<Texture2DArray>();
    array->InitTexture(8, 8, 3, kFormatRGBA8_UNorm, true);

    struct CustomCase
    {
        const char* name;
        int32_t width, height, dimension, depth;
        size_t zones;
        int32_t passIndex;
        float period;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const CustomCase customs[] = {
        {"custom-no-zones", 64, 64, 2, 1, 0, -1, 0.5f},
        {"custom-zero-size", 0, 0, 2, 1, 1, -1, 0.0f},
        {"custom-seventeen-zones", 256, 128, 2, 1, 17, 0, notANumber},
        {"custom-volume-huge-depth", 16, 16, 3, 0x40000000, 2, 7, -1.0f},
        {"custom-cube-many-zones", 32, 32, 4, 1, 300, 3, 1e30f},
    };
    for (const CustomCase& c : customs)
    {
        CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        texture->SetDimension(c.dimension);
        texture->SetVolumeDepth(c.depth);
        texture->SetUpdatePeriod(c.period);
        texture->SetDoubleBuffered(c.zones % 2 == 1);
        texture->SetWrapUpdateZones(true);
        texture->SetCubemapFaceMask(0x21);
        texture->SetInitializationTexture(array);
        std::vector<UpdateZoneInfo> zones(c.zones);
        for (size_t i = 0; i < zones.size(); ++i)
        {
            zones[i].updateZoneCenter = Vector3f(0.02f + 0.1f * float(i % 10), 0.98f, 0.5f);
            zones[i].updateZoneSize = Vector3f(0.2f, -0.25f, 1e20f);
            zones[i].passIndex = i % 3 == 2 ? c.passIndex : -1;
            zones[i].needSwap = i % 2 == 1;
        }
        texture->SetUpdateZones(zones.data(), zones.size());
        WriteSeed(folder, (std::string(c.name) + ".assets").c_str(),
                  ObjectFileWriter({{1, texture}, {2, array}}).Write());
        DestroyObjectHighLevel(texture);
    }
    DestroyObjectHighLevel(array);
}

// The 2D physics settings of the version before the auto-sync field, every count and distance out of range;
// materials with negative and huge values; bodies of the legacy layouts and of the current one with types,
// modes and constraint bits no body has.
struct StoredPhysics2DSettings
{
    int version = 3;
    Vector2f gravity{0.0f, -1e30f};
    int32_t velocityIterations = -4;
    int32_t positionIterations = 0;
    float penetration = 5.0f;
    int32_t jobOption = -5;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
        PhysicsJobOptions2D jobs;
        jobs.m_NewContactsPerJob = jobOption;
        jobs.m_ClearBodyForcesPerJob = 2000000;
        transfer.Transfer(jobs, "m_JobOptions");
    }
};

struct StoredPhysicsMaterial2D
{
    float friction = -1.0f;
    float bounciness = 250000.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

struct StoredRigidbody2D
{
    int version = 4;
    int32_t bodyType = 7;
    float mass = -5.0f;
    float linearDrag = -1.0f;
    float gravityScale = 1e30f;
    int32_t interpolate = 5;
    int32_t sleepingMode = 9;
    int32_t collisionDetection = 4;
    int32_t constraints = 255;
    bool fixedAngle = true;
    bool kinematic = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bodyType, "m_BodyType");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(linearDrag, "m_LinearDrag");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleepingMode, "m_SleepingMode");
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
        transfer.Transfer(constraints, "m_Constraints");
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        transfer.Transfer(kinematic, "m_IsKinematic");
    }
};

void WritePhysics2DSeeds(const std::string& folder)
{
    StoredPhysics2DSettings settings;
    WriteSeed(folder, "physics2d-settings-v3.assets", StoredLayoutFile(settings, TypeOf<Physics2DSettings>()));
    StoredPhysicsMaterial2D material;
    WriteSeed(folder, "physics-material2d.assets", StoredLayoutFile(material, TypeOf<PhysicsMaterial2D>()));
    for (int version : {1, 3, 4})
    {
        StoredRigidbody2D body;
        body.version = version;
        body.bodyType = version == 4 ? 7 : 3;
        const std::string name = "rigidbody2d-v" + std::to_string(version) + ".assets";
        WriteSeed(folder, name.c_str(), StoredLayoutFile(body, TypeOf<Rigidbody2D>()));
    }
}

void WriteSeeds(const std::string& folder)
{
    WriteLightingSeeds(folder);
    WriteTextureDataSeeds(folder);
    WritePhysics2DSeeds(folder);
    for (int version = 1; version <= 5; ++version)
        for (bool grid : {false, true})
        {
            if (grid && version > 3)
                continue;
            StoredFont stored;
            stored.version = version;
            stored.names = {core::string("Seed")};
            stored.kerning[{65, 86}] = -0.5f;
            stored.rects.resize(2);
            stored.rects[0].index = 65;
            stored.rects[1].index = 86;
            stored.gridFont = grid;
            stored.countX = grid ? 16 : 0;
            stored.countY = grid ? 8 : 0;
            stored.perCharacterKerning = {{33, 0.25f}};
            const std::string name = "font-v" + std::to_string(version) + (grid ? "-grid" : "") + ".assets";
            WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<TextRendering::Font>()));
        }

    // Canvases of both stored versions in each render mode, a canvas renderer and a group beyond 0..1.
    for (int version : {2, 3})
        for (int32_t mode : {0, 1, 2})
        {
            storedcanvas::StoredCanvas stored;
            stored.version = version;
            stored.renderMode = mode;
            stored.order = -32768;
            stored.bucket = 5.0f;
            const std::string name = "canvas-v" + std::to_string(version) + "-mode" + std::to_string(mode) + ".assets";
            WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<UI::Canvas>()));
        }
    storedcanvas::StoredRenderer renderer;
    WriteSeed(folder, "canvas-renderer-v1.assets", StoredLayoutFile(renderer, TypeOf<UI::CanvasRenderer>()));
    storedcanvas::StoredGroup group;
    group.alpha = 1.5f;
    WriteSeed(folder, "canvas-group.assets", StoredLayoutFile(group, TypeOf<UI::CanvasGroup>()));

    // Sprites whose render data older builds wrote: version 1 (vertices and indices) and 2 (a separate skin).
    for (int version : {1, 2})
    {
        storedsprite::StoredSprite stored;
        stored.rd.version = version;
        stored.rd.MakeTriangle();
        const std::string name = "sprite-v" + std::to_string(version) + ".assets";
        WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<Sprite>()));
    }

    std::string error;
    std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinFont(kBuiltinFontDataPath, error);
    LocalizationAsset* localization = CreateObjectFromCode<LocalizationAsset>();
    localization->AddString(core::string("greeting"), core::string("Hello"));
    localization->AddString(core::string("farewell"), core::string("\xc3\x80 bient\xc3\xb4t"));
    objects.emplace_back(20, localization);
    WriteSeed(folder, "font-builtin-and-localization.assets", ObjectFileWriter(objects).Write());
    for (const auto& entry : objects)
        DestroyObjectHighLevel(entry.second);

    // Audio settings out of every range, as the first version (no buffer request) and the second stored them.
    for (int version : {1, 2})
    {
        StoredAudioSettings stored;
        stored.version = version;
        stored.volume = 7.0f;
        stored.rolloffScale = -3.0f;
        stored.dopplerFactor = std::numeric_limits<float>::quiet_NaN();
        stored.speakerMode = version == 1 ? 42 : 0;
        stored.sampleRate = version == 1 ? -5 : 192000;
        stored.dspBufferSize = 100000;
        stored.virtualVoices = 0;
        stored.realVoices = 9999;
        stored.spatializer = "A spatializer name that no plug-in has";
        stored.requestedDSPBufferSize = -1;
        const std::string name = "audio-settings-v" + std::to_string(version) + ".assets";
        WriteSeed(folder, name.c_str(), StoredLayoutFile(stored, TypeOf<AudioManager>()));
    }

    // Mixers, their groups and snapshots: intact, with every kind of broken constant data, and feeding each other.
    {
        std::vector<Object*> mixerObjects;
        std::vector<AudioMixerGroup*> outputs;
        fuzzmixer::AddSeedMixers(mixerObjects, outputs);
        std::vector<std::pair<int64_t, Object*>> numbered;
        for (Object* o : mixerObjects)
            numbered.emplace_back(int64_t(numbered.size() + 1), o);
        WriteSeed(folder, "audio-mixers.assets", ObjectFileWriter(numbered).Write());
        for (Object* o : mixerObjects)
            DestroyObjectHighLevel(o);
    }

    // A clip and a speaker whose source plays it, with an animator that was given parameters and a legacy player
    // whose default clip has curves of every kind and an event, beside a compressed clip of rotations.
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    clip->SetName("click");
    SampleClip::Settings settings;
    settings.length = 0.25f;
    clip->SetSettings(settings);
    AnimationClip* show = CreateObjectFromCode<AnimationClip>();
    show->SetName("show");
    show->SetLegacy(true);
    AnimationCurve scale;
    scale.AddKey(Keyframe(0.0f, 0.9f));
    scale.AddKey(Keyframe(0.25f, 1.0f));
    show->AddFloatCurve(scale, "Root", TypeOf<Transform>(), "m_LocalScale.x");
    AnimationCurveVec3 position;
    position.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    position.AddKey(KeyframeVec3(0.5f, Vector3f(1, 2, 3)));
    show->AddPositionCurve(position, "Root");
    dynamic_array<PPtrKeyframe> spriteKeys(kMemTempAlloc);
    spriteKeys.emplace_back().time = 0.1f;
    show->AddPPtrCurve(spriteKeys, "Root", nullptr, "m_Sprite");
    AnimationEvent shown;
    shown.time = 0.25f;
    shown.functionName = "OnShown";
    show->AddEvent(shown);
    AnimationClip* turn = CreateObjectFromCode<AnimationClip>();
    turn->SetCompressed(true);
    AnimationCurveQuat rotation;
    rotation.AddKey(KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeQuat(0.5f, Quaternionf(0, 0.6f, 0, 0.8f)));
    turn->AddRotationCurve(rotation, "Root");
    GameObject& speaker = CreateGameObject("SeedSpeaker", "Transform", "AudioSource", "Animator", "Animation",
                                           static_cast<const char*>(nullptr));
    speaker.QueryComponent<AudioSource>()->SetAudioClip(clip);
    speaker.QueryComponent<AudioSource>()->SetVolume(0.5f);
    speaker.QueryComponent<Animator>()->SetBool(Animator::StringToHash("Open"), true);
    speaker.QueryComponent<Animation>()->SetClip(show);
    speaker.QueryComponent<Animation>()->AddClip(show);
    speaker.QueryComponent<Animation>()->AddClip(turn);
    WriteSeed(folder, "audio-and-animation.assets",
              ObjectFileWriter({{1, clip},
                                {2, speaker.QueryComponent<AudioSource>()},
                                {3, speaker.QueryComponent<Animator>()},
                                {4, speaker.QueryComponent<Animation>()},
                                {5, show},
                                {6, turn}})
                  .Write());
    DestroyObjectHighLevel(&speaker);
    DestroyObjectHighLevel(turn);
    DestroyObjectHighLevel(show);
    DestroyObjectHighLevel(clip);

    std::vector<GameObject*> gameObjects;
    std::vector<std::pair<int64_t, Object*>> cameras = {{1, fuzzcameras::MakeGraphicsSettings()}};
    for (Object* object : fuzzcameras::MakeExtremeCameras(gameObjects))
        cameras.emplace_back(int64_t(cameras.size() + 1), object);
    for (Object* object : fuzzcameras::MakeShadowedLights(gameObjects))
        cameras.emplace_back(int64_t(cameras.size() + 1), object);
    WriteSeed(folder, "graphics-settings-and-cameras.assets", ObjectFileWriter(cameras).Write());
    DestroyObjectHighLevel(cameras[0].second);
    for (GameObject* go : gameObjects)
        DestroyObjectHighLevel(go);

    // Projectors and skyboxes at their extremes, their materials missing; a projector under the old names.
    gameObjects.clear();
    std::vector<std::pair<int64_t, Object*>> projectors;
    for (Object* object : fuzzprojectors::MakeExtremeProjectorsAndSkyboxes(gameObjects, nullptr))
        projectors.emplace_back(int64_t(projectors.size() + 1), object);
    WriteSeed(folder, "projectors-and-skyboxes.assets", ObjectFileWriter(projectors).Write());
    for (GameObject* go : gameObjects)
        DestroyObjectHighLevel(go);
    StoredOldProjector old;
    WriteSeed(folder, "projector-old-names.assets", StoredLayoutFile(old, TypeOf<Projector>()));

    gameObjects.clear();
    std::vector<Object*> spriteAssets;
    std::vector<std::pair<int64_t, Object*>> sprites;
    for (Object* object : fuzzsprites::MakeSpriteScene(gameObjects, spriteAssets))
        sprites.emplace_back(int64_t(sprites.size() + 1), object);
    WriteSeed(folder, "sorting-groups-sprites-and-atlas.assets", ObjectFileWriter(sprites).Write());
    for (GameObject* go : gameObjects)
        DestroyObjectHighLevel(go);
    for (Object* asset : spriteAssets)
        DestroyObjectHighLevel(asset);

    // Halos, flare assets with images past their layouts, lens flares with and without one, GUI textures with
    // negative borders.
    gameObjects.clear();
    size_t flareCount = 0;
    std::vector<std::pair<int64_t, Object*>> effects;
    for (Object* object : fuzzlegacyeffects::MakeHalosFlaresAndGUITextures(gameObjects, nullptr, flareCount))
        effects.emplace_back(int64_t(effects.size() + 1), object);
    WriteSeed(folder, "halos-flares-gui-textures.assets", ObjectFileWriter(effects).Write());
    for (GameObject* go : gameObjects)
        DestroyObjectHighLevel(go);
    for (size_t i = 0; i < flareCount; ++i)
        DestroyObjectHighLevel(effects[i].second);

    // Wind zones and tree wind assets with fields that are not numbers; a tree wind missing groups.
    const std::vector<std::pair<int64_t, Object*>> wind = fuzzwind::MakeWindObjects();
    WriteSeed(folder, "wind-zones-and-tree-winds.assets", ObjectFileWriter(wind).Write());
    for (const auto& entry : wind)
        DestroyObjectHighLevel(entry.second);
    fuzzwind::StoredPartialWindAsset partialWind;
    WriteSeed(folder, "tree-wind-missing-groups.assets", StoredLayoutFile(partialWind, TypeOf<SpeedTreeWindAsset>()));

    for (auto& [name, director] : fuzzdirector::MakeStoredDirectors())
        WriteSeed(folder, name, StoredLayoutFile(director, TypeOf<PlayableDirector>()));
}

// The player data's serialized files as the player opens them, with no options.
void WritePlayerDataSeeds(const std::string& folder)
{
    fuzzplayerdata::WithSampleData(
        "zorva-fuzz-serialized",
        [&](const std::string& data)
        {
            for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(data))
            {
                const std::string name = entry.path().filename().string();
                const bool serialized = name.rfind("level", 0) == 0 || name == "globalgamemanagers" ||
                                        (name.size() > 7 && name.compare(name.size() - 7, 7, ".assets") == 0);
                if (!entry.is_regular_file() || !serialized)
                    continue;
                const std::string bytes = fuzzcorpus::ReadFile(entry.path().string());
                WriteSeed(folder, ("player-data-" + name).c_str(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
            }
        });
}

// The player data's largest files (a level of 5.6 MB, the resources of 1.3 MB) seed only whole: a file cut at
// libFuzzer's default length of 1 MB does not open. A run that names no length gets one above them.
void LengthAboveThePlayerData(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0)
            return;
    static std::string length = "-max_len=" + std::to_string(8 << 20);
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, length.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    LengthAboveThePlayerData(argc, argv);
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    const bool seed = !corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus);
    // Before the engine comes up here: the data is written by a child of its own.
    if (seed)
        WritePlayerDataSeeds(corpus);
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_CAPTURE);
    if (seed)
        WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t options = (data[0] & 1) != 0 ? static_cast<uint32_t>(TransferBuiltinResources) : 0u;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenFromMemory(data + 1, size - 1, "fuzz.assets", options) == SerializedFile::kOpenSucceeded)
    {
        dynamic_array<int64_t> objects(kMemTempAlloc);
        file->CollectCreatableObjects(objects);
        InstanceID nextID = 2;
        // Wind is taken through its frames once the whole file is read.
        std::vector<WindZone*> windZones;
        std::vector<SpeedTreeWindAsset*> treeWinds;
        for (size_t i = 0; i < objects.size() && i < 64; ++i)
        {
            const RuntimeType* type = file->GetObjectType(objects[i]);
            // Build settings older than the engine stop the process as they stop the player: an answer, not a
            // finding, so the global managers' build settings are left unread.
            if (type == TypeOf<BuildSettings>())
                continue;
            Object* object = Object::Produce(type, type, nextID, kMemBaseObject, kCreateObjectFromNonMainThread);
            nextID += 2;
            if (object == nullptr)
                continue;
            TypeTree* tree = nullptr;
            bool tolerant = false;
            file->ReadObjectData(objects[i], 1, true, tree, tolerant, *object);
            if (AudioManager* audio = object_cast<AudioManager>(object))
            {
                audio->PostLoad();
                if (audio->GetFMODSystem() != nullptr)
                    FMOD::Host::StepCapture(audio->GetFMODSystem(), 1);
            }
            // A mixer runs one update when a sound system is up (its runtime is built from what was read).
            if (AudioMixer* mixer = object_cast<AudioMixer>(object))
                mixer->Update(0.02f);
            if (WindZone* zone = object_cast<WindZone>(object))
                windZones.push_back(zone);
            else if (SpeedTreeWindAsset* treeWind = object_cast<SpeedTreeWindAsset>(object))
                treeWinds.push_back(treeWind);
            else
                Discard(object);
        }
        fuzzwind::RunWindFrames(windZones, treeWinds);
        for (WindZone* zone : windZones)
            Discard(zone);
        for (SpeedTreeWindAsset* treeWind : treeWinds)
            Discard(treeWind);
    }
    file->Release();
    return 0;
}
