/*
 * Gives scripts a display's system or rendering size by asking ZorvaGetDisplaySizes for both and
 * handing out one pair; the relative mouse call is a fixed zero answer.
 */
#include "Runtime/Export/Graphics/DisplayBindings.h"

#include "Runtime/Graphics/DisplaySizes.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

// A zero display pointer (the placeholder display) leaves the caller's outputs as they are.
void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    DisplaySizes sizes;
    // Both outputs are written after this test, so a failed query never leaves one of them changed
    // and the other not.
    if (!ZorvaGetDisplaySizes(nativeDisplay, sizes))
        return;
    *width = sizes.systemWidth;
    *height = sizes.systemHeight;
}

void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    DisplaySizes sizes;
    if (!ZorvaGetDisplaySizes(nativeDisplay, sizes))
        return;
    *width = sizes.renderingWidth;
    *height = sizes.renderingHeight;
}

int32_t Display_CUSTOM_RelativeMouseAtImpl(int32_t, int32_t, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    // The result does not depend on the unnamed position arguments.
    return 0;
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Display, GetSystemExtImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Display, GetRenderingExtImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Display, RelativeMouseAtImpl)
