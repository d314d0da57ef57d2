/*
 * Holds the one table of camera functions. The getter answers a reference to it, so a holder of
 * that reference sees a later replacement at once.
 */
#include "Runtime/Video/WebCamCapture.h"

namespace
{
WebCamCaptureFunctions& CameraCaptureTable()
{
    static WebCamCaptureFunctions functions;
    return functions;
}
} // namespace

WebCamCaptureFunctions SetWebCamCaptureFunctions(const WebCamCaptureFunctions& functions)
{
    const WebCamCaptureFunctions previous = CameraCaptureTable();
    CameraCaptureTable() = functions;
    return previous;
}

const WebCamCaptureFunctions& GetWebCamCaptureFunctions()
{
    return CameraCaptureTable();
}
