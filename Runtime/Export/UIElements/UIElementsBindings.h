#pragma once
// Native ends of the retained-mode UI module's internal calls: a UI render buffer given back to the graphics
// device, and a layout node given back to the layout kit. Also the tie between a kit node and the script
// ZorvaEngine.Yoga.LayoutNode it stands for, through which the kit's measure and baseline questions reach the
// script node's functions.

#include "Runtime/Scripting/ScriptingTypes.h"

class GfxBuffer;
namespace Yoga
{
struct Node;
}

typedef void UIR_Utility_FreeBuffer_Function(GfxBuffer* buffer);
typedef void Native_YGNodeFreeInternal_Function(Yoga::Node* node);

UIR_Utility_FreeBuffer_Function UIR_Utility_CUSTOM_FreeBuffer;
// Releases the node's tie to its script node, then the node.
Native_YGNodeFreeInternal_Function Native_CUSTOM_YGNodeFreeInternal;

void Register_ZorvaEngine_UIElements_UIR_Utility_FreeBuffer();
void Register_ZorvaEngine_Yoga_Native_YGNodeFreeInternal();

// The node answers its kit's measure and baseline questions through the script entries "MeasureEntry" and
// "BaselineEntry" of ZorvaEngine.Yoga.Native with this script node. The node holds the script node weakly: the
// script node's finaliser is what frees the node. A script exception is logged, and the answer is then 0.
void BindLayoutNodeToScript(Yoga::Node* node, ScriptingObjectPtr scriptNode);
