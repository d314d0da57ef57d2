#pragma once
// Meshes in tests: a fixture that makes meshes (destroyed after each test), captures the log and has a
// temporary folder with the asynchronous reader for streamed data, a component
// that records the mesh messages it receives, and a fixture with a memory-buffer device installed as the
// graphics device, so that uploads make buffers whose bytes can be read back.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records "modified", "bounds" and "deleted" as the mesh messages arrive.
class MeshUserComponent : public Component
{
    ZORVA_DECLARE_OBJECT(MeshUserComponent, Component)
public:
    MeshUserComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), node(this) {}
    static void InitializeClass();

    void OnModified() { Record("modified", nullptr); }
    void OnBounds() { Record("bounds", nullptr); }
    // The deletion names its mesh.
    void OnDeleted(Mesh* mesh)
    {
        Record("deleted", mesh);
        if (onDeleted)
            onDeleted();
    }
    void Record(const char* event, Object* mesh)
    {
        events.push_back(event);
        lastSender = mesh;
    }
    int Count(const char* event) const
    {
        int count = 0;
        for (const std::string& recorded : events)
            count += recorded == event ? 1 : 0;
        return count;
    }

    IntrusiveListNode<Object> node;
    std::vector<std::string> events;
    Object* lastSender = nullptr;
    std::function<void()> onDeleted;
};

namespace meshtest
{
// The script runtime with a script manager over the core module, for meshes built through their internal
// calls; torn down with the scope.
class MeshScriptScope : public scriptingtest::CoreModuleScriptScope
{
public:
    MeshScriptScope();

    // A script mesh made by its constructor's internal call.
    static ScriptingObjectPtr NewScriptMesh();
    static Mesh* NativeOf(ScriptingObjectPtr mesh);
    // A new script array of the core module's value class holding the elements.
    static ScriptingArrayPtr ValueArray(const char* className, const void* elements, size_t elementSize, size_t count);
    static ScriptingArrayPtr Int32Array(const int32_t* values, size_t count);
    template <class T> static std::vector<T> Elements(ScriptingArrayPtr array)
    {
        std::vector<T> out(size_t(ArrayLength(array)));
        if (!out.empty())
            std::memcpy(out.data(), ArrayData(array, sizeof(T)), out.size() * sizeof(T));
        return out;
    }

private:
    static int ArrayLength(ScriptingArrayPtr array);
    static const void* ArrayData(ScriptingArrayPtr array, size_t elementSize);
};

inline uint32_t Bit(int channel)
{
    return 1u << channel;
}

class MeshTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
        m_Log.reset();
        LoadingEngineTest::TearDown();
    }

    Mesh* NewMesh()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        return mesh;
    }
    // A mesh made by the loaders' path: produced without Reset or upload.
    Mesh* ProduceMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(
            Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(mesh);
        return mesh;
    }
    // Objects made elsewhere (copies) that the test should destroy.
    void Track(Object* object) { m_Objects.push_back(object); }
    void Forget(Object* object)
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (m_Objects[i] == object)
                m_Objects.erase(m_Objects.begin() + long(i));
    }
    MeshUserComponent* NewUser(Mesh& mesh)
    {
        MeshUserComponent* user =
            static_cast<MeshUserComponent*>(Object::Produce(TypeOf<MeshUserComponent>(), TypeOf<MeshUserComponent>(),
                                                            kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        mesh.AddObjectUser(user->node);
        m_Objects.insert(m_Objects.begin(), user);
        return user;
    }

    // A unit quad in the xy plane, two triangles.
    Mesh* NewQuad()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        return mesh;
    }

    std::unique_ptr<LogCapture> m_Log;
    std::vector<Object*> m_Objects;
};

// The memory-buffer device is the graphics device while the test runs.
class MeshDeviceTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_Device = std::make_unique<MemoryBufferGfxDevice>();
        m_Device->shaderActive = false;
        SetRealGfxDevice(m_Device.get());
        SetGfxDevice(m_Device.get());
    }
    void TearDown() override
    {
        // Meshes delete their buffers through the device.
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
        ForgetMeshVertexFormatDeclarations(*m_Device);
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
        m_Device.reset();
        MeshTest::TearDown();
    }

    // The bytes a device buffer holds.
    static std::vector<uint8_t> Bytes(GfxBuffer* buffer)
    {
        return buffer != nullptr ? MemoryBufferGfxDevice::AsBuffer(buffer)->bytes : std::vector<uint8_t>();
    }
    static std::vector<uint16_t> Indices16(GfxBuffer* buffer, uint32_t firstByte, uint32_t count)
    {
        std::vector<uint16_t> indices(count);
        const std::vector<uint8_t> bytes = Bytes(buffer);
        if (firstByte + count * 2 <= bytes.size() && count != 0)
            std::memcpy(indices.data(), bytes.data() + firstByte, count * 2);
        return indices;
    }

    std::unique_ptr<MemoryBufferGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};
} // namespace meshtest
