#include "Runtime/Graphics/ColorGamut.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct ActiveColorGamut
{
    dynamic_array<int32_t> gamuts{kMemGfxDevice};
    int32_t answer = kColorGamutSRGB;
    int32_t frame = 0;
    bool known = false;
};
ActiveColorGamut s_Active;

} // namespace

int32_t GetActiveColorGamut()
{
    // Without a time manager there are no frames to keep an answer for.
    const TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    if (s_Active.known && frame == s_Active.frame)
        return s_Active.answer;
    s_Active.known = time != nullptr;
    s_Active.frame = frame;
    s_Active.gamuts.clear();
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        s_Active.gamuts.assign(settings->m_ColorGamuts.begin(), settings->m_ColorGamuts.end());
    // The first usable entry; a wide gamut the display cannot show is passed over from the first answer on.
    s_Active.answer = kColorGamutSRGB;
    for (int32_t gamut : s_Active.gamuts)
    {
        if (gamut == kColorGamutSRGB || (gamut == kColorGamutDisplayP3 && ShellCanUseWideColor()))
        {
            s_Active.answer = gamut;
            break;
        }
    }
    return s_Active.answer;
}
