#include "Runtime/Graphics/ColorGamut.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct ActiveColorGamut
{
    explicit ActiveColorGamut(MemLabelId label) : gamuts(label) {}

    dynamic_array<int32_t> gamuts;
    int32_t answer = kColorGamutSRGB;
    int32_t frame = 0;
    bool known = false;
};
RuntimeStatic<ActiveColorGamut> s_ActiveGamut(kMemGfxDevice, alignof(ActiveColorGamut), "Rendering",
                                              "ActiveColorGamut");

} // namespace

int32_t GetActiveColorGamut()
{
    ActiveColorGamut& active = *s_ActiveGamut.Get();
    // Without a time manager there are no frames to keep an answer for.
    const TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    if (active.known && frame == active.frame)
        return active.answer;
    active.known = time != nullptr;
    active.frame = frame;
    active.gamuts.clear();
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        active.gamuts.assign(settings->m_ColorGamuts.begin(), settings->m_ColorGamuts.end());
    // The first usable entry; a wide gamut the display cannot show is passed over from the first answer on.
    active.answer = kColorGamutSRGB;
    for (int32_t gamut : active.gamuts)
    {
        if (gamut == kColorGamutSRGB || (gamut == kColorGamutDisplayP3 && ShellCanUseWideColor()))
        {
            active.answer = gamut;
            break;
        }
    }
    return active.answer;
}
