#pragma once
// The stereo sample's picture for Mesa tests: one camera two metres before a quad whose left half is red and
// right half blue, larger than the view; an eye that sees only one side of the middle column sees one colour.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace stereosample
{
using cameraglestest::Pixel;

const Pixel kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255};

// Share of the pixels of an RGBA read-back that show the colour.
inline float Share(const std::vector<uint8_t>& pixels, const Pixel& colour)
{
    if (pixels.empty())
        return 0.0f;
    size_t matching = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        matching += pixels[i] == colour[0] && pixels[i + 1] == colour[1] && pixels[i + 2] == colour[2];
    return float(matching) / float(pixels.size() / 4);
}

// A camera fixture that can make the picture; its objects go with the fixture's.
template <class Base> class StereoSampleOn : public Base
{
protected:
    using Base::Base;

    Material& Flat(const ColorRGBAf& colour)
    {
        Material* material = Material::CreateMaterial(this->LoadPlayerDataShader("Unlit-Color.shader"), 0);
        this->Own(material);
        material->SetColor(GetPropertyID("_Color"), colour);
        return *material;
    }
    void MakeStereoSample()
    {
        GameObject& eye = this->NewTracked("camera");
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -2));
        Camera& camera = this->template AddComponent<Camera>(eye);
        camera.SetFieldOfView(60.0f);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
        const float w = 4.0f, h = 3.0f;
        const Vector3f corners[8] = {{-w, -h, 0}, {0, -h, 0}, {0, h, 0}, {-w, h, 0},
                                     {0, -h, 0},  {w, -h, 0}, {w, h, 0}, {0, h, 0}};
        const uint32_t left[6] = {0, 2, 1, 0, 3, 2};
        const uint32_t right[6] = {4, 6, 5, 4, 7, 6};
        Mesh* mesh = this->Own(CreateObjectFromCode<Mesh>());
        mesh->SetVertices(corners, 8);
        mesh->SetSubMeshCount(2, false);
        mesh->SetIndices(left, 6, 0, kPrimitiveTriangles);
        mesh->SetIndices(right, 6, 1, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        GameObject& quad = this->NewTracked("quad");
        this->template AddComponent<MeshFilter>(quad).SetSharedMesh(mesh);
        MeshRenderer& renderer = this->template AddComponent<MeshRenderer>(quad);
        renderer.SetMaterialCount(2);
        renderer.SetMaterial(Flat(ColorRGBAf(1, 0, 0, 1)).GetInstanceID(), 0);
        renderer.SetMaterial(Flat(ColorRGBAf(0, 0, 1, 1)).GetInstanceID(), 1);
    }
};
} // namespace stereosample
