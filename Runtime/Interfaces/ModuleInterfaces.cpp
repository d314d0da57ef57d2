/*
 * Holds one file-private pointer for each optional module and one for the animator skinning job,
 * all null until their setters run. Two macros generate the interface slots and their accessors,
 * while the text rendering slot is written out by hand. A setter overwrites the old pointer
 * without deleting it, so the slots own nothing. SendAnalyticsEvent is the one function here that
 * calls through a slot.
 */
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/IAnimation.h"

// Pasting builds the names: IVideo gives s_IVideo and SetIVideo. The setter sits outside the
// unnamed namespace because other files link to it. Used alone where the header declares no
// getter.
#define ZORVA_MODULE_INTERFACE_SLOT(Interface)                                                                         \
    namespace                                                                                                          \
    {                                                                                                                  \
    Interface* s_##Interface = nullptr;                                                                                \
    }                                                                                                                  \
    void Set##Interface(Interface* module)                                                                             \
    {                                                                                                                  \
        s_##Interface = module;                                                                                        \
    }

#define ZORVA_MODULE_INTERFACE(Interface)                                                                              \
    ZORVA_MODULE_INTERFACE_SLOT(Interface)                                                                             \
    Interface* Get##Interface()                                                                                        \
    {                                                                                                                  \
        return s_##Interface;                                                                                          \
    }

// Each name may be expanded once, since a second expansion would redefine its variable and
// functions.
ZORVA_MODULE_INTERFACE(IIMGUI)
ZORVA_MODULE_INTERFACE(IPhysics)
ZORVA_MODULE_INTERFACE_SLOT(IUISystem)
ZORVA_MODULE_INTERFACE(IVehicles)
ZORVA_MODULE_INTERFACE_SLOT(IVideo)
ZORVA_MODULE_INTERFACE(IAnimation)
ZORVA_MODULE_INTERFACE(ICaptureScreenshot)
ZORVA_MODULE_INTERFACE(ITerrainManager)
ZORVA_MODULE_INTERFACE(IWind)
ZORVA_MODULE_INTERFACE(IParticleSystem)
ZORVA_MODULE_INTERFACE(IPhysics2D)
ZORVA_MODULE_INTERFACE(IRaycast)
ZORVA_MODULE_INTERFACE(IUmbra)
ZORVA_MODULE_INTERFACE(IAnalytics)
ZORVA_MODULE_INTERFACE(IAnimationStateNetworkProvider)
ZORVA_MODULE_INTERFACE(IAssetBundle)
ZORVA_MODULE_INTERFACE(IAudio)
ZORVA_MODULE_INTERFACE(ICloth)
ZORVA_MODULE_INTERFACE(IEnlighten)
ZORVA_MODULE_INTERFACE(IInput)
ZORVA_MODULE_INTERFACE_SLOT(IZNET)
ZORVA_MODULE_INTERFACE(ITerrainPhysics)
ZORVA_MODULE_INTERFACE(IVRDevice)

namespace
{
// The macros cannot make this slot: pasting s_ onto a qualified name gives
// s_TextRendering::ITextRendering, which is no plain variable name.
TextRendering::ITextRendering* s_ITextRendering = nullptr;
}

TextRendering::ITextRendering* GetITextRendering()
{
    return s_ITextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_ITextRendering = module;
}

// Without an analytics module the event is dropped and eventData stays untouched. The call needs
// the full IAnalytics class, hence its include above.
void SendAnalyticsEvent(const core::string& eventName, JSONWrite& eventData)
{
    if (s_IAnalytics != nullptr)
        s_IAnalytics->SendCustomEvent(eventName, eventData);
}

namespace
{
// A slot for a single job instead of an interface; null means none has been set.
AnimatorSkinMatricesJob s_CalculateAnimatorSkinMatrices = nullptr;
}

AnimatorSkinMatricesJob GetCalculateAnimatorSkinMatrices()
{
    return s_CalculateAnimatorSkinMatrices;
}

void SetCalculateAnimatorSkinMatrices(AnimatorSkinMatricesJob job)
{
    s_CalculateAnimatorSkinMatrices = job;
}
