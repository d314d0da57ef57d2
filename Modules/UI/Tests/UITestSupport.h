#pragma once
// UI hierarchies for canvas tests: game objects with rect transforms, canvases, canvas renderers showing
// quads in their parent's space, materials to batch by, and one canvas frame (the update and the wait
// for every canvas's jobs).

#include <cstdint>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TestScreenManager.h"

// A screen of the given size for as long as it lives; the previous screen manager comes back afterwards.
class TestScreen
{
public:
    TestScreen(int32_t width, int32_t height) : m_Previous(GetScreenManagerPtr())
    {
        m_Screen.width = width;
        m_Screen.height = height;
        SetScreenManager(&m_Screen);
    }
    ~TestScreen() { SetScreenManager(m_Previous); }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

private:
    TestScreenManager m_Screen;
    ScreenManager* m_Previous;
};

class CanvasTest : public EngineTest
{
protected:
    void TearDown() override
    {
        DestroyAll();
        EngineTest::TearDown();
    }
    void DestroyAll()
    {
        for (size_t i = m_Roots.size(); i-- > 0;)
            DestroyGameObject(*m_Roots[i]);
        m_Roots.clear();
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
    }

    UI::CanvasManager& Manager() { return *UI::GetCanvasManager(); }

    // An active game object whose transform is a rect transform, under `parent`.
    GameObject& NewUIObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* go = CreateObjectFromCode<GameObject>();
        go->SetName(name);
        AddComponentOfType(*go, TypeOf<UI::RectTransform>());
        if (parent != nullptr)
            go->GetTransformPtr()->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
        else
            m_Roots.push_back(go);
        go->Activate();
        return *go;
    }
    UI::Canvas& NewCanvas(const char* name, int32_t mode, GameObject* parent = nullptr)
    {
        GameObject& go = NewUIObject(name, parent);
        UI::Canvas& canvas = AddComponent<UI::Canvas>(go);
        canvas.SetRenderMode(mode);
        return canvas;
    }
    // A quad over (x0, y0)-(x1, y1) of its parent's space in one sub-mesh per entry of `subMeshes`.
    Mesh* NewQuadMesh(float x0, float y0, float x1, float y1, int subMeshes = 1)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.insert(m_Objects.begin(), mesh);
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colors;
        std::vector<float> uvs;
        for (int s = 0; s < subMeshes; ++s)
        {
            const Vector3f corners[4] = {Vector3f(x0, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0),
                                         Vector3f(x1, y0, 0)};
            for (const Vector3f& corner : corners)
            {
                positions.push_back(corner);
                colors.push_back(ColorRGBA32(255, 255, 255, 255));
                uvs.push_back(0.5f);
                uvs.push_back(0.5f);
            }
        }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetColors32(colors.data(), uint32_t(colors.size()));
        mesh->SetUVs(0, uvs.data(), 2, uint32_t(positions.size()));
        mesh->SetSubMeshCount(subMeshes, false);
        for (int s = 0; s < subMeshes; ++s)
        {
            const uint32_t b = uint32_t(4 * s);
            const uint32_t indices[6] = {b + 1, b + 2, b, b + 2, b + 3, b};
            mesh->SetIndices(indices, 6, s, kPrimitiveTriangles);
        }
        mesh->SetBounds(AABB(Vector3f((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0),
                             Vector3f((x1 - x0) * 0.5f, (y1 - y0) * 0.5f, 0)));
        return mesh;
    }
    // A material the fixture destroys; its shader is the error shader unless given.
    Material* NewMaterial(Shader* shader = nullptr)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // A UI element with a quad of one material under `parent`.
    UI::CanvasRenderer& NewElement(const char* name, GameObject& parent, const Rectf& rect, Material* material,
                                   const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        GameObject& go = NewUIObject(name, &parent);
        UI::CanvasRenderer& renderer = AddComponent<UI::CanvasRenderer>(go);
        renderer.SetMesh(NewQuadMesh(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        renderer.SetColor(color);
        return renderer;
    }
    // One canvas update, every canvas's jobs done.
    void RunCanvasFrame()
    {
        Manager().UpdateCanvases();
        for (UI::Canvas* canvas : Manager().GetCanvases())
            WaitAll(*canvas);
    }
    static void WaitAll(UI::Canvas& canvas)
    {
        canvas.WaitForBatchJobs();
        for (UI::Canvas* nested : canvas.GetNestedCanvases())
            WaitAll(*nested);
    }

    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Objects;
};
