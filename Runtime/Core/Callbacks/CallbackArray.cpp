/*
 * Posts the full-array error from a plain function, so CallbackArray.h needs no logging header.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Utilities/LogAssert.h"

void ReportCallbackArrayFull()
{
    DebugStringToFile("Callback registration failed. Increase kMaxCallback.", "Runtime/Core/Callbacks/CallbackArray",
                      191, 0x11);
}
