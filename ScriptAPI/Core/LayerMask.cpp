/*
 * Forwards layer and sorting-layer lookups to the engine through internal calls, and registers
 * both script types. The handles at the top are shared by all callers and hold the signature text
 * that names the engine function.
 */
#include "ScriptAPI/Core/LayerMask.h"

#include "Runtime/Export/Misc/LayerBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<LayerMask_NameToLayer_Function>
    s_LayerMaskNameToLayer("ZorvaEngine.LayerMask::NameToLayer(System.String)");
Tarvik::InternalCall<SortingLayer_GetLayerValueFromID_Function>
    s_SortingLayerValueFromID("ZorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)");
} // namespace

int32_t LayerMask::NameToLayer(Tarvik::String* layerName)
{
    // The string goes over as a handle to the same object, with no conversion of its characters; a
    // null name is passed on as null.
    return s_LayerMaskNameToLayer(reinterpret_cast<ScriptingStringPtr>(layerName));
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    return s_SortingLayerValueFromID(id);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::LayerMask, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LayerMask")
{
    using ZorvaEngine::LayerMask;
    r.Field("m_Mask", &LayerMask::m_Mask);
    r.Method("get_value", &LayerMask::get_value);
    r.Method("set_value", &LayerMask::set_value);
    // Both conversions share one script name and differ only in signature: this one takes a mask
    // and gives an int, the next does the reverse.
    r.Method("op_Implicit", &LayerMask::ToInt);
    r.Method("op_Implicit", &LayerMask::FromInt);
    r.Method("NameToLayer", &LayerMask::NameToLayer);
}

TARVIK_REGISTER(ZorvaEngine::SortingLayer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SortingLayer")
{
    r.Method("GetLayerValueFromID", &ZorvaEngine::SortingLayer::GetLayerValueFromID);
}
