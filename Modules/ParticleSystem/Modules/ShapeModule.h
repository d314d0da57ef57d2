#pragma once
// Shape: where new particles are born and in which direction they first move. A shape (sphere, cone, box,
// circle, line, rectangle, mesh, sprite, ...) is placed in the emitter by its own position, rotation and scale;
// its arcs and line positions are walked at random, in a loop, back and forth or evenly over a batch. A shape
// texture tints new particles and clips those born where its clip channel is below the threshold; the jobs read
// only the module's copy of the texture's pixels, taken on the main thread before each emission.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Sprite;
class SpriteRenderer;
class SharedMeshData;
class Transform;
struct SkinMeshJob;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeLine = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
};

enum MultiModeParameterMode : int32_t
{
    kMultiModeRandom = 0,
    kMultiModeLoop = 1,
    kMultiModePingPong = 2,
    kMultiModeEvenSpread = 3,
};

// One triangle (three corners) or edge (the second corner repeated) of a mesh or sprite source, weighted by its
// area or length; colourIndex picks the sub-mesh colour.
struct ShapeSampleEntry
{
    float weight;
    uint32_t index[3];
    uint32_t colourIndex;
};

// Where a weighted pick starts scanning: the weight of all entries before `entry`.
struct ShapeSampleBucket
{
    float cumulativeWeight;
    uint32_t entry;
};

// A value along a range and how the emitters walk it. The mesh spawn record has no stored value.
struct MultiModeParameter
{
    MultiModeParameter(MemLabelId label, bool hasValue, float defaultValue);
    void Reset();

    static const char* GetTypeString() { return "MultiModeParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float value;
    int32_t mode;
    float spread;
    MinMaxCurve speed;
    bool hasValue;
    float defaultValue;
};

// Where an emission's new particles are in the simulation step: the k-th new particle was born
// clamp(step × (offset + k), 0, 1) of the step ago.
struct EmissionTiming
{
    float step;
    float offset;
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);
    ~ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;
    void Reset() override;

    // The object the mesh user link names; mesh messages reach it.
    void SetOwner(Object* owner) { m_MeshUser.SetData(owner); }
    // Main thread, before each use of the tables: resolves the mesh or sprite source when it changed, retains
    // its geometry (and a skinned renderer's pose) until ReleaseAfterEmission, and copies the texture's pixels
    // when the texture changed. system names the warnings.
    void PrepareForEmission(InstanceID system = kInstanceIDNone);
    void ReleaseAfterEmission();
    void AwakeFromLoad();
    void PrepareSource();
    void BuildSamplingTables();
    void BuildSubMeshColors();
    // A new texture (or none): the copy of the old one's pixels goes, and the next preparation copies again.
    void SetTexture(const PPtr<Texture2D>& value)
    {
        texture = value;
        m_TextureResolved = false;
        m_ResolvedTexture = kInstanceIDNone;
        m_TexturePixels.clear();
        m_TextureWidth = m_TextureHeight = 0;
    }
    // The mesh went away: the next preparation resolves again.
    void ForgetMesh() { m_ResolvedMesh = nullptr; }
    void UnlinkMeshUser() { m_MeshUser.RemoveFromList(); }
    // Starts the particles [first, count) of the buffer, whose positions hold the emitter's origin: adds the
    // shape's offset, sets the velocity to the start direction, tints and clips by the texture.
    // emission maps emitter space to simulation space (its translation is not used).
    void Emit(const ParticleSystemState& state, ParticleBuffer& buffer, const EmissionTiming& timing,
              const Matrix4x4f& emission, size_t first, bool axisOfRotation, size_t batchCount);
    void UpdatePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt);
    void Restart(const ParticleSystemReadOnlyState& settings);
    void CheckConsistency();
    // True while the module is enabled and emits from a renderer (types 13, 14, 20), whose transform then places
    // the system; the renderer's transform, or null while the reference is empty.
    bool EmitsFromRenderer() const;
    Transform* GetRendererTransform() const;
    // Widens bounds (min xyz, max xyz) by the shape and the travel (dMin, dMax) along its start directions.
    void CalculateBounds(float bounds[6], const Vector3f& shapeScale, float travel[2]) const;

    bool HasTexturePixels() const { return !m_TexturePixels.empty(); }
    const ColorRGBA32* GetTexturePixels() const { return m_TexturePixels.data(); }
    int32_t GetTextureWidth() const { return m_TextureWidth; }
    int32_t GetTextureHeight() const { return m_TextureHeight; }
    const RandomGenerator4& GetRandom() const { return m_Random; }
    const dynamic_array<ShapeSampleEntry>& GetSampleEntries() const { return m_Entries; }
    const dynamic_array<ShapeSampleBucket>& GetSampleBuckets() const { return m_Buckets; }
    const dynamic_array<ColorRGBA32>& GetSubMeshColors() const { return m_SubMeshColors; }
    float GetTotalWeight() const { return m_TotalWeight; }
    int32_t GetPrimitiveKind() const { return m_PrimitiveKind; }
    const Mesh* GetResolvedMesh() const { return m_ResolvedMesh; }
    const SharedMeshData* GetRetainedGeometry() const { return m_Retained; }
    const SkinMeshJob* GetSkinnedPose() const { return m_SkinnedPose; }
    const AABB& GetSourceBounds() const { return m_SourceBounds; }
    bool IsMeshUserLinked() const { return m_MeshUser.IsInList(); }
    uint32_t GetEmittedCount() const { return m_EmittedCount; }
    float GetRadiusPhase() const { return m_RadiusPhase[0]; }
    float GetPreviousRadiusPhase() const { return m_RadiusPhase[1]; }

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t type;
    float angle;
    float length;
    Vector3f boxThickness;
    float radiusThickness;
    float donutRadius;
    Vector3f position;
    Vector3f rotation;
    Vector3f scale;
    int32_t placementMode;
    int32_t meshMaterialIndex;
    float meshNormalOffset;
    MultiModeParameter meshSpawn;
    PPtr<Mesh> mesh;
    PPtr<MeshRenderer> meshRenderer;
    PPtr<SkinnedMeshRenderer> skinnedMeshRenderer;
    PPtr<Sprite> sprite;
    PPtr<SpriteRenderer> spriteRenderer;
    bool useMeshMaterialIndex;
    bool useMeshColors;
    bool alignToDirection;
    PPtr<Texture2D> texture;
    // 0 red, 1 green, 2 blue, 3 alpha.
    int32_t textureClipChannel;
    float textureClipThreshold;
    int32_t textureUVChannel;
    bool textureColorAffectsParticles;
    bool textureAlphaAffectsParticles;
    bool textureBilinearFiltering;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    MultiModeParameter radius;
    MultiModeParameter arc;

private:
    template <class TransferFunction> void ClampSettings(TransferFunction& transfer);
    template <class TransferFunction> void UpgradeStored(TransferFunction& transfer, int32_t storedType);
    friend struct ShapeEmitters;

    // Written by every emission, on lines of their own: the main thread reads the settings and the resolved
    // sources around them for every system and frame while other systems' updates emit.
    alignas(64) RandomGenerator4 m_Random;
    // Current and previous phase of each walked parameter.
    float m_RadiusPhase[2] = {0.0f, 0.0f};
    float m_ArcPhase[2] = {0.0f, 0.0f};
    float m_MeshSpawnPhase[2] = {0.0f, 0.0f};
    uint32_t m_EmittedCount = 0;
    alignas(64) InstanceID m_ResolvedTexture = kInstanceIDNone;
    bool m_TextureResolved = false;
    dynamic_array<ColorRGBA32> m_TexturePixels;
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;

    struct Selection
    {
        bool useIndex = false;
        int32_t index = 0;
        bool useColours = true;
        bool operator==(const Selection&) const = default;
    };
    Selection CurrentSelection() const { return {useMeshMaterialIndex, meshMaterialIndex, useMeshColors}; }
    bool SourceStillValid() const;
    void RetainGeometry();
    void ClampMaterialIndex(const Mesh& mesh);
    void ClearTables();

    Mesh* m_ResolvedMesh = nullptr;
    Sprite* m_ResolvedSprite = nullptr;
    AABB m_SourceBounds = AABB::zero;
    Selection m_BuiltSelection;
    SharedMeshData* m_Retained = nullptr;
    SkinMeshJob* m_SkinnedPose = nullptr;
    float m_TotalWeight = 0.0f;
    int32_t m_PrimitiveKind = 0;
    IntrusiveListNode<Object> m_MeshUser;
    dynamic_array<ShapeSampleEntry> m_Entries;
    dynamic_array<ShapeSampleBucket> m_Buckets;
    dynamic_array<ColorRGBA32> m_SubMeshColors;
};

template <class TransferFunction> void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    if (hasValue)
        transfer.Transfer(value, "value");
    transfer.Transfer(mode, "mode");
    mode = std::clamp(mode, int32_t(kMultiModeRandom), int32_t(kMultiModeEvenSpread));
    transfer.Transfer(spread, "spread");
    spread = std::clamp(spread, 0.0f, 1.0f);
    transfer.Transfer(speed, "speed");
}

template <class TransferFunction> void ShapeModule::ClampSettings(TransferFunction&)
{
    type = std::clamp(type, int32_t(0), int32_t(kShapeSpriteRenderer));
    angle = std::clamp(angle, 0.0f, 90.0f);
    length = length > 0.0f ? length : 0.0f;
    for (int a = 0; a < 3; ++a)
        boxThickness[a] = std::clamp(boxThickness[a], 0.0f, 1.0f);
    radiusThickness = std::clamp(radiusThickness, 0.0f, 1.0f);
    donutRadius = std::max(donutRadius, 0.0001f);
    placementMode = std::clamp(placementMode, int32_t(0), int32_t(2));
    meshMaterialIndex = std::max(meshMaterialIndex, int32_t(0));
    textureClipChannel = std::clamp(textureClipChannel, int32_t(0), int32_t(3));
    textureClipThreshold = std::clamp(textureClipThreshold, 0.0f, 1.0f);
    textureUVChannel = std::clamp(textureUVChannel, int32_t(0), int32_t(7));
    randomDirectionAmount = std::clamp(randomDirectionAmount, 0.0f, 1.0f);
    sphericalDirectionAmount = std::clamp(sphericalDirectionAmount, 0.0f, 1.0f);
    randomPositionAmount = std::max(randomPositionAmount, 0.0f);
    radius.value = std::max(radius.value, 0.0001f);
    arc.value = std::clamp(arc.value, 0.0f, 360.0f);
}

template <class TransferFunction> void ShapeModule::UpgradeStored(TransferFunction& transfer, int32_t storedType)
{
    const bool old = transfer.IsVersionAtMost(4);
    if (old && (storedType == kShapeMesh || storedType == kShapeMeshRenderer || storedType == kShapeSkinnedMeshRenderer))
    {
        float s = 1.0f;
        transfer.Transfer(s, "m_MeshScale");
        scale = Vector3f(s, s, s);
    }
    else if (old && (storedType == kShapeBox || storedType == kShapeBoxShell || storedType == kShapeBoxEdge))
    {
        Vector3f box(1.0f, 1.0f, 1.0f);
        transfer.Transfer(box.x, "boxX");
        transfer.Transfer(box.y, "boxY");
        transfer.Transfer(box.z, "boxZ");
        scale = box;
    }
    if (old && (type == 1 || type == 3 || type == 7 || type == 9 || type == 11))
    {
        type -= 1;
        radiusThickness = 0.0f;
    }
}

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    bool typeStored = true;
    if constexpr (requires { transfer.DidReadLastProperty(); })
        typeStored = transfer.DidReadLastProperty();
    const int32_t storedType = type;
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxThickness, "boxThickness");
    transfer.Transfer(radiusThickness, "radiusThickness");
    transfer.Transfer(donutRadius, "donutRadius");
    transfer.Transfer(position, "m_Position");
    transfer.Transfer(rotation, "m_Rotation");
    transfer.Transfer(scale, "m_Scale");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(meshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(meshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(meshSpawn, "m_MeshSpawn");
    transfer.TransferWithTypeString(mesh, "m_Mesh", "PPtr<Mesh>");
    transfer.TransferWithTypeString(meshRenderer, "m_MeshRenderer", "PPtr<MeshRenderer>");
    transfer.TransferWithTypeString(skinnedMeshRenderer, "m_SkinnedMeshRenderer", "PPtr<SkinnedMeshRenderer>");
    transfer.TransferWithTypeString(sprite, "m_Sprite", "PPtr<Sprite>");
    transfer.TransferWithTypeString(spriteRenderer, "m_SpriteRenderer", "PPtr<SpriteRenderer>");
    transfer.Transfer(useMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(useMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    transfer.Align();
    transfer.Transfer(texture, "m_Texture");
    transfer.Transfer(textureClipChannel, "m_TextureClipChannel");
    transfer.Transfer(textureClipThreshold, "m_TextureClipThreshold");
    transfer.Transfer(textureUVChannel, "m_TextureUVChannel");
    transfer.Transfer(textureColorAffectsParticles, "m_TextureColorAffectsParticles");
    transfer.Transfer(textureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    transfer.Transfer(textureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
    transfer.Transfer(sphericalDirectionAmount, "sphericalDirectionAmount");
    transfer.Transfer(randomPositionAmount, "randomPositionAmount");
    if (transfer.IsReading())
        UpgradeStored(transfer, storedType);
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
    {
        // Radius and arc were plain amounts.
        float r = 1.0f, a = 360.0f;
        transfer.Transfer(r, "radius");
        transfer.Transfer(a, "arc");
        radius.Reset();
        arc.Reset();
        radius.value = r;
        arc.value = a;
    }
    else
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    if (transfer.IsReading() && transfer.IsVersionAtMost(5) && (type == kShapeSphere || type == kShapeHemisphere))
        arc.Reset();
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        bool randomDirection = false;
        transfer.Transfer(randomDirection, "randomDirection");
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
    // The first stored form knew only the rectangle and stored no shape type.
    if (transfer.IsReading() && !typeStored && transfer.IsVersionAtMost(1))
        type = kShapeRectangle;
    ClampSettings(transfer);
}
