/*
 * Reads and writes the stored render state of a pass, with one templated body per record serving
 * both directions. The state's Transfer walks its fields in a fixed order and hands nested records
 * to their own Transfer, down to single values made of a number and a property name. Tags take a
 * detour: ids are turned into texts before a write and back into ids after a read. The order of
 * the calls is the stored layout, so both directions must share it.
 */
#include "Runtime/Shaders/SerializedShaderState.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameSerialize.h"

#include <map>

namespace
{
// Indexed by render target, so target 3 is stored as "rtBlend3". If kRenderTargetCount grows
// without new names here, the extra entries are null pointers.
const char* const kStateBlendNames[SerializedShaderState::kRenderTargetCount] = {
    "rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};

// Sorted by text, so tags are written in the order of their names, whatever their ids are.
typedef std::map<core::string, core::string, std::less<core::string>,
                 stl_allocator<std::pair<const core::string, core::string>, kMemTempAllocId>>
    TagTextPairs;

// The stored "tags" map; a reader notes that it was present.
struct StoredTagTexts
{
    // Both members refer to locals of SerializedTagMap::Transfer, so the wrapper must not outlive
    // that call.
    TagTextPairs& texts;
    bool& present;
};
} // namespace

template <> struct SerializeTraits<StoredTagTexts>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> static void Transfer(StoredTagTexts& data, TransferFunction& transfer)
    {
        if (transfer.IsReading())
            data.present = true;
        transfer.TransferSTLStyleMap(data.texts);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

// Both parts are stored whether the value is fixed or bound to a property.
template <class TransferFunction> void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(val, "val");
    transfer.Transfer(name, "name");
}

// Each component is a record of its own, so one vector stores four numbers and five names.
template <class TransferFunction> void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    transfer.Transfer(name, "name");
}

template <class TransferFunction> void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

template <class TransferFunction> void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

template <class TransferFunction> void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    TagTextPairs texts;
    if (!transfer.IsReading())
        for (const ShaderTagMap::value_type& tag : tags)
            texts[GetShaderTagName(tag.first)] = GetShaderTagName(tag.second);
    bool present = false;
    StoredTagTexts stored = {texts, present};
    transfer.Transfer(stored, "tags");
    // Read tags are added to those already held: an equal name takes the new value, other entries
    // stay.
    if (transfer.IsReading() && present)
        for (const TagTextPairs::value_type& text : texts)
            tags[GetShaderTagID(text.first)] = GetShaderTagID(text.second);
}

template <class TransferFunction> void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    for (int target = 0; target < kRenderTargetCount; ++target)
        transfer.Transfer(rtBlend[target], kStateBlendNames[target]);
    TransferStoredBool(transfer, rtSeparateBlend, "rtSeparateBlend");
    transfer.Align();
    // Calling the member Transfer directly opens no nested record, so srcBlend to colMask are read
    // from the state's own fields into target 0.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Version 1 kept one blend state in the state itself.
        rtBlend[0].Transfer(transfer);
        // Makes target 0 serve all eight targets, whatever the flag held before.
        rtSeparateBlend = false;
    }
    transfer.Transfer(zClip, "zClip");
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    // Plain integers, unlike the settings above: no property can supply them.
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    TransferStoredBool(transfer, lighting, "lighting");
    transfer.Align();
}

// The template bodies are visible only in this file, so a type that other files transfer needs a
// line here. The vector, stencil and blend records are instantiated through the state's Transfer.
ZORVA_INSTANTIATE_TRANSFER(SerializedShaderFloatValue)
ZORVA_INSTANTIATE_TRANSFER(SerializedTagMap)
ZORVA_INSTANTIATE_TRANSFER(SerializedShaderState)
