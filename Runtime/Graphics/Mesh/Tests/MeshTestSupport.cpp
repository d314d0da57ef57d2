/*
 * Connects the mesh messages to a recording component and moves test data between native code and
 * the script runtime. A script mesh is allocated first and then handed to the binding's create
 * call, after which its native side is reached through the pointer cached in the script object.
 * Arrays are filled by one raw copy, so the element size passed in must match the layout of the
 * script class.
 */
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/GC.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshUserComponent, 980001, kTypeNoFlags, &MeshUserComponent::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(MeshUserComponent)

void MeshUserComponent::InitializeClass()
{
    RegisterMessageCallback<&MeshUserComponent::OnModified>(kDidModifyMesh);
    RegisterMessageCallback<&MeshUserComponent::OnBounds>(kDidModifyMeshBounds);
    // Unlike the two above, this handler receives the mesh, which Record keeps as lastSender.
    RegisterMessageCallback<&MeshUserComponent::OnDeleted>(kDidDeleteMesh);
}

namespace meshtest
{
MeshScriptScope::MeshScriptScope() : scriptingtest::CoreModuleScriptScope("Mesh Tests Domain") {}

ScriptingObjectPtr MeshScriptScope::NewScriptMesh()
{
    ScriptingObjectPtr mesh = reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<ZorvaEngine::Object>());
    Mesh_CUSTOM_Internal_Create(mesh);
    return mesh;
}

Mesh* MeshScriptScope::NativeOf(ScriptingObjectPtr mesh)
{
    // The casts go through the native base class and are unchecked, so the object must really
    // stand for a mesh.
    return static_cast<Mesh*>(static_cast<::Object*>(reinterpret_cast<ZorvaEngine::Object*>(mesh)->GetCachedPtr()));
}

ScriptingArrayPtr MeshScriptScope::ValueArray(const char* className, const void* elements, size_t elementSize,
                                              size_t count)
{
    ScriptingClassPtr klass = ScriptingClassLookupNested(ZorvaEngine::kCoreModuleImage, "ZorvaEngine", className);
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(elementSize), int64_t(count));
    // An empty array has no element 0 to address; elements is not read then and may be null.
    if (count != 0)
        std::memcpy(ScriptingArrayElementPtr(array, int32_t(elementSize), 0), elements, elementSize * count);
    return array;
}

ScriptingArrayPtr MeshScriptScope::Int32Array(const int32_t* values, size_t count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(CorlibClassLookupRequired("System", "Int32"), 4, int64_t(count));
    if (count != 0)
        std::memcpy(ScriptingArrayElementPtr(array, 4, 0), values, count * 4);
    return array;
}

int MeshScriptScope::ArrayLength(ScriptingArrayPtr array)
{
    return ScriptingArrayLength(array);
}

const void* MeshScriptScope::ArrayData(ScriptingArrayPtr array, size_t elementSize)
{
    // Elements asks for this address only when the array is not empty.
    return ScriptingArrayElementPtr(array, int32_t(elementSize), 0);
}
} // namespace meshtest
