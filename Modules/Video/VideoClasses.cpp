// The "Video" module's entries in the class-registration order.

#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(VideoClip)
ZORVA_DECLARE_CLASS_REGISTRATION(VideoPlayer)

void RegisterVideoClasses()
{
    RegisterClass_VideoClip("Video");
    RegisterClass_VideoPlayer("Video");
    // Platform formats play through the platform player.
    AVFoundationPlaybackFactory::Install();
}
