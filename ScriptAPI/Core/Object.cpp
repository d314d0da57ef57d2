#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace
{
// The engine's umbrella assembly holds no classes of its own: lookups under its name reach the core module
// through the assembly table's fallback. It still opens, so it must exist as an image.
[[maybe_unused]] Tarvik::Image* const s_UmbrellaImage = Tarvik::RegisterImage("ZorvaEngine.dll");

// Checked references and the engine's liveness questions treat an object without peer as destroyed.
bool HasNoNativePeer(const Tarvik::Object* object)
{
    return static_cast<const ZorvaEngine::Object*>(object)->m_CachedPtr == nullptr;
}
struct DestroyedTest
{
    DestroyedTest() { Tarvik::SetDestroyedTest(ZorvaEngine::Object::StaticClass(), &HasNoNativePeer); }
};
const DestroyedTest s_DestroyedTest;
} // namespace

TARVIK_REGISTER(ZorvaEngine::Object, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Object")
{
    r.Field("m_CachedPtr", &ZorvaEngine::Object::m_CachedPtr);
    r.Method("GetCachedPtr", &ZorvaEngine::Object::GetCachedPtr);
    r.Method("IsNativeObjectAlive", &ZorvaEngine::Object::IsNativeObjectAlive);
}
