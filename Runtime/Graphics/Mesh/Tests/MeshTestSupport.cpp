#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/MeshScriptBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Object.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshUserComponent, 980001, kTypeNoFlags, &MeshUserComponent::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(MeshUserComponent)

void MeshUserComponent::InitializeClass()
{
    RegisterMessageCallback<&MeshUserComponent::OnModified>(kDidModifyMesh);
    RegisterMessageCallback<&MeshUserComponent::OnBounds>(kDidModifyMeshBounds);
    RegisterMessageCallback<&MeshUserComponent::OnDeleted>(kDidDeleteMesh);
}

namespace meshtest
{
MeshScriptScope::MeshScriptScope()
{
    scriptingtest::StartScriptDomain("Mesh Tests Domain");
    static const bool registered = []
    {
        RegisterAllInternalCalls();
        return true;
    }();
    (void)registered;
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone,
                                                          kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(ZorvaEngine::kCoreModuleImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    CoreScriptingClasses::Get();
    m_Manager->RebuildEngineClassMaps();
}

MeshScriptScope::~MeshScriptScope()
{
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
}

ScriptingObjectPtr MeshScriptScope::NewScriptMesh()
{
    ScriptingObjectPtr mesh = reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<ZorvaEngine::Object>());
    Mesh_CUSTOM_Internal_Create(mesh);
    return mesh;
}

Mesh* MeshScriptScope::NativeOf(ScriptingObjectPtr mesh)
{
    return static_cast<Mesh*>(static_cast<::Object*>(reinterpret_cast<ZorvaEngine::Object*>(mesh)->GetCachedPtr()));
}

ScriptingArrayPtr MeshScriptScope::ValueArray(const char* className, const void* elements, size_t elementSize,
                                              size_t count)
{
    ScriptingClassPtr klass = ScriptingClassLookupNested(ZorvaEngine::kCoreModuleImage, "ZorvaEngine", className);
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(elementSize), int64_t(count));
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
    return ScriptingArrayElementPtr(array, int32_t(elementSize), 0);
}
} // namespace meshtest
