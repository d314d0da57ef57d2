#pragma once
// Lens flares: textured sprites drawn along the line from the screen centre through the projected position of
// a bright source. A Flare asset holds the sprite texture, its image layout and the elements; a LensFlare (or a
// light with a flare) puts one at its game object; cameras with an enabled FlareLayer see them. The one
// FlareManager keeps a record per source and a fade per source and camera: for the camera being rendered it
// tests visibility with physics raycasts in jobs of ten, moves the fades and draws the visible sources through
// one geometry job, one draw per run of flares sharing a texture.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Material;
class Texture;
class Transform;
class TransformHierarchyChangeDispatch;
struct TransformAccess;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Flare, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Flare(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    std::vector<FlareElement>& GetElements() { return m_Elements; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
};

class LensFlare : public Behaviour
{
    ZORVA_DECLARE_OBJECT(LensFlare, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LensFlare(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetFlare(Flare* flare);
    void SetColor(const ColorRGBAf& color);
    void SetBrightness(float brightness);
    void SetFadeSpeed(float speed);
    void SetIgnoreLayers(uint32_t layers);
    void SetDirectional(bool directional);
    int32_t GetHandle() const { return m_Handle; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void Refresh();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    bool m_Directional = false;
    int32_t m_Handle = -1;
};

class FlareLayer : public Behaviour
{
    ZORVA_DECLARE_OBJECT(FlareLayer, Behaviour)
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

// Which owner kind a flare record follows.
enum FlareTransformSystem : uint32_t
{
    kFlareSystemLensFlare = 0,
    kFlareSystemLight = 1,
};

struct FlareRecord
{
    ColorRGBAf color;
    Vector3f worldPoint;
    InstanceID flare;
    InstanceID transform;
    uint32_t ignoreLayers;
    float brightness;
    float fadeSpeed;
    uint32_t transformSystem;
    bool directional;
    bool inUse;
};

// One flare vertex: position, 8-bit colour, first texture coordinate.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "flare vertices are 24 bytes");

// What one flare's geometry is built from.
struct FlareGeometryInput
{
    Matrix4x4f view;
    float intensity;
    ColorRGBAf color;
    int32_t textureLayout;
    float fogDensity;
    float directionalDistance;
    bool directional;
    bool useFog;
    bool linear;
    Vector3f worldPoint;
    float halfTexelX, halfTexelY;
    const FlareElement* elements;
    uint32_t elementCount;
    // A stereo camera: the quads face the camera in world space, drawn through each eye's view.
    bool stereo = false;
};

class FlareManager
{
public:
    // Registers the two hierarchy systems that follow the records' transforms when they are replaced.
    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    int32_t AddFlare(uint32_t transformSystem);
    void UpdateFlare(int32_t index, Flare* flare, Transform* transform, bool directional, const ColorRGBAf& color,
                     uint32_t ignoreLayers, float brightness, float fadeSpeed);
    void ReleaseFlare(int32_t index);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The visibility and fade pass for the camera.
    void UpdateVisibility(Camera& camera);
    // The pass, then the visible flares of the camera drawn with its view matrix; answers the draw calls.
    int32_t RenderFlares(Camera& camera, const Matrix4x4f& view);

    const std::vector<FlareRecord>& GetRecords() const { return m_Records; }
    // The camera's fades, one per record; null without its flare layer.
    const std::vector<float>* GetFades(const Camera& camera) const;

    Material* GetFlareMaterial();
    void ReleaseFlareMaterial();

    // Replaced transforms: each one's LensFlare and light take the transform now at their place.
    void OnTransformsReplaced(const TransformAccess* accesses, uint32_t count);
    int32_t GetHierarchySystem(uint32_t system) const { return m_HierarchySystems[system]; }

private:
    // The record's system follows the new transform instead of the old one.
    void SetTransform(FlareRecord& record, Transform* transform);

    int32_t m_HierarchySystems[2] = {-1, -1};
    TransformHierarchyChangeDispatch* m_Dispatch = nullptr;
    std::map<InstanceID, std::vector<float>> m_CameraFades;
    std::vector<FlareRecord> m_Records;
    // By instance ID: the shutdown destroys every object before the managers go.
    PPtr<Material> m_Material;
};

FlareManager& GetFlareManager();
FlareManager* GetFlareManagerPtr();
// With the render manager.
void CreateFlareManager();
void DestroyFlareManager();

// One visibility step of a fade: up by speed x dt towards a visible target, down by half that towards a hidden
// one, within 0..1.
float StepFlareFade(float fade, float visible, float speed, float deltaTime);
// The texture coordinates of an image of the layout: (uL, vT) left-top and (uR, vB) right-bottom, shrunk by
// half a texel.
void FlareImageUV(int32_t layout, uint32_t image, float halfTexelX, float halfTexelY, float& uLeft, float& vTop,
                  float& uRight, float& vBottom);
// Four vertices and six indices per element (camera space, not stereo).
void BuildFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices);
