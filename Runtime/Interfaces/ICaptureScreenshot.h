#pragma once
// The screen-capture module's interface: the shell asks it before presenting whether a capture is pending
// and has it captured from the presented surface. GetICaptureScreenshot (ModuleInterfaces.h) is null while the
// module is not running.

class ICaptureScreenshot
{
public:
    virtual ~ICaptureScreenshot() = default;
    virtual bool IsCapturePending() = 0;
    // Captures and starts storing the pending request, then drops it.
    virtual void CaptureIfPending() = 0;
};
