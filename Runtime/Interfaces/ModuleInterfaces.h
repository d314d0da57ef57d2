#pragma once
// Optional engine modules publish their services through one global interface pointer each. A module's
// registration stores its implementation at start-up and its clean-up stores null; every caller reads
// the pointer through the getter and treats null as an absent module. Each interface class is declared
// by its module (Runtime/Interfaces/<Interface>.h); the core only keeps the slots.

class IIMGUI;
class IPhysics;
class IUISystem;
class IVehicles;
class IVideo;
class IAnimation;
class ICaptureScreenshot;
class ITerrainManager;
class IWind;
class IParticleSystem;
class IPhysics2D;
class IRaycast;
class IUmbra;
class IAnalytics;
class IAnimationStateNetworkProvider;
class IAssetBundle;
class IAudio;
class ICloth;
class IEnlighten;
class IInput;
class IZNET;
class ITerrainPhysics;
class IVRDevice;
namespace TextRendering
{
class ITextRendering;
}

IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
void SetIUISystem(IUISystem* module);
IVehicles* GetIVehicles();
void SetIVehicles(IVehicles* module);
void SetIVideo(IVideo* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
ICaptureScreenshot* GetICaptureScreenshot();
void SetICaptureScreenshot(ICaptureScreenshot* module);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* module);
IWind* GetIWind();
void SetIWind(IWind* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* module);
IAnalytics* GetIAnalytics();
void SetIAnalytics(IAnalytics* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
ICloth* GetICloth();
void SetICloth(ICloth* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IInput* GetIInput();
void SetIInput(IInput* module);
void SetIZNET(IZNET* module);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* module);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* module);
