// Fuzzes stored UI the way a player takes it: the input is opened as a serialized file from memory; its
// canvases, canvas renderers, canvas groups, meshes and materials are produced and read by the file (the
// tolerant pass when a stored tree differs, else the fast pass). Each canvas goes on an active game object
// of its own with a rect transform, the first one a root and every further one below the one before, so that
// nested canvases, override sorting and placeholders all occur; each renderer and group goes on an element
// below a canvas (by position), and the renderer is filled as the UI package fills it (the file's first mesh,
// its materials in order, a colour and, for every other one, a clip rectangle). Everything is published,
// repaired and awakened. One canvas frame follows: the rect transforms, the will-render update with the
// gather, sort, batch and geometry jobs, the overlays drawn on Mesa's headless OpenGL ES device and the camera
// and world canvases emitted to a camera; then all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. An empty
// corpus folder is seeded with canvases of every stored version (2 and 3) in each render mode, renderers,
// groups with alphas outside 0..1, a quad mesh and a material.

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/Tests/StoredCanvasLayout.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/DataWriters/SerializedFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace canvasscenefuzz
{
GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
const size_t kMaxObjectsOfAKind = 8;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void LoadShader()
{
    for (Shader* shader : fuzzshaders::LoadStoredBuiltinShaders())
    {
        if (s_Shader == nullptr && std::strcmp(shader->GetName(), "UI/Default") == 0)
            s_Shader = shader;
        else
            DeleteObjectAndUnregister(shader);
    }
    if (s_Shader == nullptr)
        std::abort();
}

struct Loaded
{
    std::vector<UI::Canvas*> canvases;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<UI::CanvasGroup*> groups;
    std::vector<Mesh*> meshes;
    std::vector<Material*> materials;
    std::vector<GameObject*> roots;
};

template <class T> bool Wants(const RuntimeType* type, const std::vector<T*>& list)
{
    return type == TypeOf<T>() && list.size() < kMaxObjectsOfAKind;
}

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    for (size_t i = 0; i < objects.size() && i < 64; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        if (!Wants(type, loaded.canvases) && !Wants(type, loaded.renderers) && !Wants(type, loaded.groups) &&
            !Wants(type, loaded.meshes) && !Wants(type, loaded.materials))
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
        nextID += 2;
        if (object == nullptr)
            continue;
        if (type == TypeOf<UI::Canvas>())
            loaded.canvases.push_back(static_cast<UI::Canvas*>(object));
        else if (type == TypeOf<UI::CanvasRenderer>())
            loaded.renderers.push_back(static_cast<UI::CanvasRenderer*>(object));
        else if (type == TypeOf<UI::CanvasGroup>())
            loaded.groups.push_back(static_cast<UI::CanvasGroup*>(object));
        else if (type == TypeOf<Mesh>())
            loaded.meshes.push_back(static_cast<Mesh*>(object));
        else
            loaded.materials.push_back(static_cast<Material*>(object));
    }
}

GameObject& NewUIObject(const char* name, GameObject* parent)
{
    GameObject& go = CreateGameObject(name, "RectTransform", static_cast<const char*>(nullptr));
    if (parent != nullptr)
        go.GetTransformPtr()->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
    return go;
}

void Attach(Component& component, GameObject& gameObject)
{
    component.SetGameObjectInternal(nullptr);
    gameObject.AppendComponentNoSetup(&component);
    component.SetGameObjectInternal(&gameObject);
    gameObject.UpdateSupportedMessages();
}

void Assemble(Loaded& loaded)
{
    GameObject* previous = nullptr;
    std::vector<GameObject*> canvasObjects;
    for (UI::Canvas* canvas : loaded.canvases)
    {
        GameObject& go = NewUIObject("Canvas", previous);
        if (previous == nullptr)
            loaded.roots.push_back(&go);
        // A stored camera is not among the file's objects.
        canvas->SetCamera(nullptr);
        Attach(*canvas, go);
        canvasObjects.push_back(&go);
        previous = &go;
    }
    if (canvasObjects.empty())
    {
        GameObject& go = NewUIObject("Loose", nullptr);
        loaded.roots.push_back(&go);
        canvasObjects.push_back(&go);
    }
    for (size_t i = 0; i < loaded.renderers.size(); ++i)
    {
        UI::CanvasRenderer* renderer = loaded.renderers[i];
        GameObject& go = NewUIObject("Element", canvasObjects[i % canvasObjects.size()]);
        Attach(*renderer, go);
        if (i < loaded.groups.size())
            Attach(*loaded.groups[i], go);
    }
    for (size_t i = loaded.renderers.size(); i < loaded.groups.size(); ++i)
        Attach(*loaded.groups[i], NewUIObject("Group", canvasObjects[i % canvasObjects.size()]));
    // Stored shaders are not part of the file's objects: a material without one draws with the UI shader.
    for (Material* material : loaded.materials)
        if (material->GetShaderPPtr().Dereference() == nullptr)
            material->SetShader(s_Shader);
}

// What the UI package's graphics write into their renderers.
void FillRenderers(Loaded& loaded)
{
    for (size_t i = 0; i < loaded.renderers.size(); ++i)
    {
        UI::CanvasRenderer& renderer = *loaded.renderers[i];
        renderer.SetMesh(loaded.meshes.empty() ? nullptr : loaded.meshes[0]);
        const int32_t slots = loaded.meshes.empty() ? 1 : std::min(loaded.meshes[0]->GetSubMeshCount(), 9);
        renderer.SetMaterialCount(slots);
        for (int32_t s = 0; s < slots && !loaded.materials.empty(); ++s)
            renderer.SetMaterial(loaded.materials[(i + size_t(s)) % loaded.materials.size()], s);
        renderer.SetColor(ColorRGBAf(1, 0.5f, 0.25f, i % 3 == 2 ? 0.0f : 1.0f));
        if (i % 2 == 1)
            renderer.EnableRectClipping(Rectf(-50, -50, 100, 100));
        renderer.SetHasPopInstruction(i % 4 == 3);
    }
}

void CanvasFrame()
{
    UI::CanvasManager* manager = UI::GetCanvasManager();
    if (manager == nullptr)
        return;
    manager->UpdateCanvasRectTransforms();
    manager->PlaceScreenSpaceCameraCanvases();
    manager->UpdateCanvases();
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    manager->RenderOverlays(0);
    GameObject& viewer = CreateGameObject("Viewer", "Transform", "Camera", static_cast<const char*>(nullptr));
    if (Camera* camera = viewer.QueryComponent<Camera>())
        manager->EmitGeometryForCamera(*camera);
    ClearAllCameraIntermediateRenderers();
    DestroyObjectHighLevel(&viewer);
}

using storedcanvas::StoredCanvas;
using storedcanvas::StoredGroup;
using storedcanvas::StoredRenderer;

template <class Stored> SerializedFileWriter::Object StoredObject(Stored& stored, const RuntimeType* type, int64_t id,
                                                                  SerializedFileWriter& file, TypeTree& tree)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStoredLayout(stored, type->className, tree, bytes);
    SerializedFileWriter::Type entry;
    entry.classID = type->GetPersistentTypeID();
    entry.tree = &tree;
    file.types.push_back(entry);
    SerializedFileWriter::Object object;
    object.localIdentifier = id;
    object.typeIndex = uint32_t(file.types.size() - 1);
    object.bytes.assign(bytes.begin(), bytes.end());
    return object;
}

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& file)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

void WriteSeeds(const std::string& folder)
{
    // Stored layouts: canvases of both versions in every mode, nested, with groups and renderers.
    for (int version : {2, 3})
        for (int32_t mode : {0, 1, 2})
        {
            SerializedFileWriter file;
            std::vector<TypeTree> trees(5);
            StoredCanvas root;
            root.version = version;
            root.renderMode = mode;
            StoredCanvas nested = root;
            nested.overrideSorting = mode == 1;
            nested.order = -32768;
            nested.bucket = 7.0f;
            StoredGroup group;
            group.alpha = 1.5f;
            StoredRenderer renderer;
            StoredGroup ignoring;
            ignoring.alpha = -0.25f;
            ignoring.ignore = true;
            file.objects.push_back(StoredObject(root, TypeOf<UI::Canvas>(), 1, file, trees[0]));
            file.objects.push_back(StoredObject(nested, TypeOf<UI::Canvas>(), 2, file, trees[1]));
            file.objects.push_back(StoredObject(renderer, TypeOf<UI::CanvasRenderer>(), 3, file, trees[2]));
            file.objects.push_back(StoredObject(group, TypeOf<UI::CanvasGroup>(), 4, file, trees[3]));
            file.objects.push_back(StoredObject(ignoring, TypeOf<UI::CanvasGroup>(), 5, file, trees[4]));
            WriteSeed(folder, "canvas-v" + std::to_string(version) + "-mode" + std::to_string(mode) + ".assets",
                      file.Write());
        }
    // The running classes with their own trees, a quad of two sub-meshes and a material.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{-100, -50, 0}, {-100, 50, 0}, {100, 50, 0}, {100, -50, 0}};
    mesh->SetVertices(positions, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[3] = {1, 2, 0};
    const uint32_t second[3] = {2, 3, 0};
    mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    Material* material = Material::CreateMaterial(s_Shader, 0);
    GameObject& canvasObject = CreateGameObject("SeedCanvas", "RectTransform", "Canvas", "CanvasGroup",
                                                static_cast<const char*>(nullptr));
    GameObject& element = CreateGameObject("SeedElement", "RectTransform", "CanvasRenderer", static_cast<const char*>(nullptr));
    element.GetTransformPtr()->SetParent(canvasObject.GetTransformPtr(), Transform::kLocalPositionStays);
    UI::Canvas* canvas = canvasObject.QueryComponent<UI::Canvas>();
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    canvas->SetAdditionalShaderChannels(31);
    canvasObject.QueryComponent<UI::CanvasGroup>()->SetAlpha(0.5f);
    for (bool trees : {true, false})
    {
        ObjectFileWriter writer({{1, mesh},
                                 {2, material},
                                 {3, canvas},
                                 {4, canvasObject.QueryComponent<UI::CanvasGroup>()},
                                 {5, element.QueryComponent<UI::CanvasRenderer>()}});
        writer.withTypeTrees = trees;
        WriteSeed(folder, trees ? "canvas-running.assets" : "canvas-running-plain.assets", writer.Write());
    }
    DestroyObjectHighLevel(&canvasObject);
    DeleteObjectAndUnregister(material);
    DeleteObjectAndUnregister(mesh);
}
} // namespace canvasscenefuzz
} // namespace

using namespace canvasscenefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    JobQueue::CreateGlobal("Job", "Worker", 2);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    LoadShader();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    Assemble(loaded);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Mesh* mesh : loaded.meshes)
        queue.Add(*mesh);
    for (Material* material : loaded.materials)
        queue.Add(*material);
    for (UI::Canvas* canvas : loaded.canvases)
        queue.Add(*canvas);
    for (UI::CanvasGroup* group : loaded.groups)
        queue.Add(*group);
    for (UI::CanvasRenderer* renderer : loaded.renderers)
        queue.Add(*renderer);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    for (GameObject* root : loaded.roots)
        root->Activate();
    FillRenderers(loaded);

    CanvasFrame();

    for (GameObject* root : loaded.roots)
        DestroyObjectHighLevel(root);
    for (Material* material : loaded.materials)
        DeleteObjectAndUnregister(material);
    for (Mesh* mesh : loaded.meshes)
        DeleteObjectAndUnregister(mesh);
    return 0;
}
