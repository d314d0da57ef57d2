#pragma once
// The component that gives the camera it sits on its own skybox material, and the skybox draw itself: the
// camera's clear with clear flags Skybox draws the material behind everything, as six cube faces when its
// shader has six passes, else as a sky sphere. The cube and sphere buffers are made on first use, shared by
// all cameras, and freed when the device goes away (ReleaseSkyboxGeometry).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Material;
class ShaderPassContext;

class Skybox : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Skybox, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Skybox(MemLabelId label, ObjectCreationMode mode);
    ~Skybox() override;

    Material* GetMaterial() const;
    void SetMaterial(Material* material);

protected:
    // The camera asks for the component when it draws; no manager lists it.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Material> m_CustomSkybox;
};

// Draws the material around the camera with the device's current view; nothing without a material.
void RenderSkyboxMaterial(Material* material, const Camera& camera, ShaderPassContext& context);
// Pass `face` of the active sub-shader with the cube face's six vertices.
void RenderSkyboxFace(Material& material, int32_t face, ShaderPassContext& context);
// Every pass of type Always, Vertex or ForwardBase that the material has not disabled, with the sky sphere.
void RenderSkyboxSphere(Material& material, ShaderPassContext& context);
// Frees the shared buffers; the device shutdown calls it.
void ReleaseSkyboxGeometry();

// The sky sphere's triangles (three positions each) on the unit sphere: an octahedron split twice, then
// refined near the horizon.
void BuildSkySphereTriangles(dynamic_array<Vector3f>& positions);
