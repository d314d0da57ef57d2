/*
 * Creates, frees and serves the native block of four integer margins that belongs to a script
 * RectOffset. InternalCreate hands out the block and InternalDestroy takes its address back. In
 * between, the getters, setters, sums and Remove reach it through WithRectOffsetBlock, which looks
 * the block up from the script object and runs a small body on it. Margins are stored as given,
 * without a range check.
 */
#include "Runtime/Export/Misc/RectOffsetBindings.h"

#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

#include <new>

namespace
{
// The body runs with the block only when the self object holds one.
template <class Result = void, class Body> Result WithRectOffsetBlock(ScriptingObjectPtr self_, Body&& body)
{
    // Result defaults to void so that setters need not name it; getters must, since it also
    // decides what goes back when there is no block.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            RectOffset* block = CheckedNativeRecord<RectOffset>(self, exception);
            // Without a block the body is skipped: an int32_t call returns 0 and a void call
            // returns nothing. The lookup receives the exception reference to report why.
            if (block == nullptr)
                return Result();
            return body(*block);
        });
}

// Adds as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives -2147483648.
int32_t RectOffsetWrappingSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
} // namespace

RectOffset* RectOffset_CUSTOM_InternalCreate()
{
    // Attributed, in memory reports, to the style code that owns such blocks.
    void* memory = AllocateZeroedWithLabel(1, sizeof(RectOffset), alignof(RectOffset), kMemDefault, 0,
                                           "./Modules/IMGUI/GUIStyle", 103);
    // Constructs in the memory just obtained, with no second allocation. The caller owns the block
    // until it passes it to InternalDestroy.
    return ::new (memory) RectOffset;
}

// Null is accepted and does nothing. The label must stay the one used for the allocation. Only the
// address arrives here, so the script object's own copy is not cleared and must not be used
// afterwards.
void RectOffset_CUSTOM_InternalDestroy(RectOffset* block)
{
    if (block != nullptr)
        ZORVA_FREE(kMemDefault, block);
}

// A 0 from a getter is either a real margin or the value returned without a block; the exception
// tells them apart.
int32_t RectOffset_CUSTOM_get_left(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block) { return block.left; });
}
int32_t RectOffset_CUSTOM_get_right(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block) { return block.right; });
}
int32_t RectOffset_CUSTOM_get_top(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block) { return block.top; });
}
int32_t RectOffset_CUSTOM_get_bottom(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block) { return block.bottom; });
}

// Changes the block in place, so the next read or Remove sees the new margin. Negative values are
// kept.
void RectOffset_CUSTOM_set_left(ScriptingObjectPtr self, int32_t value)
{
    WithRectOffsetBlock(self, [&](RectOffset& block) { block.left = value; });
}
void RectOffset_CUSTOM_set_right(ScriptingObjectPtr self, int32_t value)
{
    WithRectOffsetBlock(self, [&](RectOffset& block) { block.right = value; });
}
void RectOffset_CUSTOM_set_top(ScriptingObjectPtr self, int32_t value)
{
    WithRectOffsetBlock(self, [&](RectOffset& block) { block.top = value; });
}
void RectOffset_CUSTOM_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    WithRectOffsetBlock(self, [&](RectOffset& block) { block.bottom = value; });
}

// Computed from the margins at each call, so there is no stored total to keep in step with the
// setters.
int32_t RectOffset_CUSTOM_get_horizontal(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block)
                                        { return RectOffsetWrappingSum(block.left, block.right); });
}
int32_t RectOffset_CUSTOM_get_vertical(ScriptingObjectPtr self)
{
    return WithRectOffsetBlock<int32_t>(self, [](RectOffset& block)
                                        { return RectOffsetWrappingSum(block.top, block.bottom); });
}

// Shrinks a rectangle by the margins. For (10, 20, 100, 50) with left 5, right 15, top 2 and
// bottom 3, x is 15, y is 22, the width is 110 - 15 - 15 = 80 and the height is 70 - 3 - 22 = 45.
void RectOffset_CUSTOM_Remove_Injected(ScriptingObjectPtr self, const Rectf* rect, Rectf* result)
{
    // If there is no block, result is left unwritten.
    WithRectOffsetBlock(self,
                        [&](RectOffset& block)
                        {
                            // The margins as floats, in this order of operations; negative sizes are kept.
                            const Rectf in = *rect;
                            // Filled completely before it is copied out, and the input was copied
                            // first, so rect and result may be the same address.
                            Rectf out;
                            out.x = in.x + static_cast<float>(block.left);
                            out.y = in.y + static_cast<float>(block.top);
                            // Takes the moved right edge minus the new x, so x must be set first.
                            // Width 10 with left and right both 8 gives -6.
                            out.width = (in.x + in.width - static_cast<float>(block.right)) - out.x;
                            out.height = (in.y + in.height - static_cast<float>(block.bottom)) - out.y;
                            *result = out;
                        });
}

// The accessors share one getter type and one setter type, so the type is passed in rather than
// named after the member. For get_left the macro forms the registration function, the script name
// ZorvaEngine.RectOffset::get_left and the native end RectOffset_CUSTOM_get_left.
#define DEFINE_RECT_OFFSET_REGISTRATION(Member, FunctionType)                                                          \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectOffset_##Member, FunctionType,                          \
                                      "ZorvaEngine.RectOffset::" #Member, RectOffset_CUSTOM_##Member)

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RectOffset, InternalCreate)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RectOffset, InternalDestroy)
DEFINE_RECT_OFFSET_REGISTRATION(get_left, RectOffset_GetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(set_left, RectOffset_SetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(get_right, RectOffset_GetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(set_right, RectOffset_SetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(get_top, RectOffset_GetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(set_top, RectOffset_SetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(get_bottom, RectOffset_GetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(set_bottom, RectOffset_SetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(get_horizontal, RectOffset_GetMargin_Function)
DEFINE_RECT_OFFSET_REGISTRATION(get_vertical, RectOffset_GetMargin_Function)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RectOffset, Remove_Injected)
#undef DEFINE_RECT_OFFSET_REGISTRATION
