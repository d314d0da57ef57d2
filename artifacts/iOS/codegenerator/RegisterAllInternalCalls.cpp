/*
 * Connects script methods to the native functions behind them, through one function that runs
 * straight down a fixed list without branches, arguments or a result. Entries come in three
 * shapes: a function that registers one call, a function whose name ends in Calls and covers a
 * whole class or module, and a direct ScriptingApi::AddInternalCall with the script name and a
 * native function pointer. No entry hands anything to the next here, and nothing is tested
 * afterwards. The headers declare what the entries use, so an entry for a new area also needs its
 * header.
 */
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Modules/Input/Private/InputModuleInterfaceImpl.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Modules/TextCore/Native/FontEngine/FontEngineBindings.h"
#include "Runtime/Export/IMGUI/IMGUIBindings.h"
#include "Modules/Physics/RigidbodyBindings.h"
#include "Runtime/Export/Physics/CharacterControllerBindings.h"
#include "Runtime/Export/Physics/JointBindings.h"
#include "Modules/TextRendering/TextRenderingBindings.h"
#include "Modules/VFX/Public/VFXBindings.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/XR/XRSubsystemBindings.h"
#include "Runtime/Export/2D/SpriteBindings.h"
#include "Runtime/Export/Analytics/AnalyticsBindings.h"
#include "Runtime/Export/Animation/AnimationBindings.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Export/AssetBundle/AssetBundleBindings.h"
#include "Runtime/Export/Audio/AudioBindings.h"
#include "Runtime/Export/Camera/BatchRendererGroupBindings.h"
#include "Runtime/Export/Camera/CameraBindings.h"
#include "Runtime/Export/Camera/CullingGroupBindings.h"
#include "Runtime/Export/Camera/GUILayerBindings.h"
#include "Runtime/Export/Camera/ReflectionSystemBindings.h"
#include "Runtime/Export/CrashReporting/CrashReportHandlerBindings.h"
#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Debug/GizmoBindings.h"
#include "Runtime/Export/Diagnostics/DiagnosticsUtils.h"
#include "Runtime/Export/GameCenter/GameCenterBindings.h"
#include "Runtime/Export/Graphics/DisplayBindings.h"
#include "Runtime/Export/Graphics/GraphicsBindings.h"
#include "Runtime/Export/Graphics/ImageConversionBindings.h"
#include "Runtime/Export/Graphics/LightBindings.h"
#include "Runtime/Export/Graphics/MaterialBindings.h"
#include "Runtime/Export/Graphics/NoAllocHelpersBindings.h"
#include "Runtime/Export/Graphics/RenderTextureBindings.h"
#include "Runtime/Export/Graphics/RendererBindings.h"
#include "Runtime/Export/Graphics/ScreenBindings.h"
#include "Runtime/Export/Graphics/SpriteMaskBindings.h"
#include "Runtime/Export/Graphics/SpriteRendererBindings.h"
#include "Runtime/Export/Graphics/TextureBindings.h"
#include "Runtime/Export/Input/InputBindings.h"
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"
#include "Runtime/Export/Math/AnimationCurveBindings.h"
#include "Runtime/Export/Graphics/ComputeShaderBindings.h"
#include "Runtime/Export/Math/GradientBindings.h"
#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Export/Misc/LayerBindings.h"
#include "Runtime/Export/Misc/PlayableHandleBindings.h"
#include "Runtime/Export/Misc/RectOffsetBindings.h"
#include "Runtime/Export/Misc/SystemInfoBindings.h"
#include "Runtime/Export/Particles/ParticleSystemBindings.h"
#include "Runtime/Export/Physics/PhysicsBindings.h"
#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "Runtime/Export/Terrain/TerrainBindings.h"
#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "Runtime/Export/Profiler/CustomSamplerBindings.h"
#include "Runtime/Export/SceneManager/ResourcesBindings.h"
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Export/Scripting/ComponentBindings.h"
#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"
#include "Runtime/Export/Scripting/ObjectBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include "Runtime/Export/Tilemap/TilemapBindings.h"
#include "Runtime/Export/Time/TimeBindings.h"
#include "Runtime/Export/Transform/TransformBindings.h"
#include "Runtime/Export/UI/UIBindings.h"
#include "Runtime/Export/UIElements/UIElementsBindings.h"
#include "Runtime/Export/iOS/NotificationHelperBindings.h"
#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built. A row names the call's declared function
// type, so a native end of any other type does not compile; or it calls the call's registration function.
void RegisterAllInternalCalls()
{
    // Zorva.Collections.LowLevel.Unsafe.UnsafeUtility
    Register_Zorva_Collections_LowLevel_Unsafe_UnsafeUtility_Free();
    // Zorva.Jobs.JobHandle
    Register_Zorva_Jobs_JobHandle_ScheduleBatchedJobs();
    // ZorvaEngine.Analytics.Analytics
    Register_ZorvaEngine_Analytics_Analytics_IsInitialized();
    // After Register_ come the namespaces and the class, then the method, with underscores where
    // the script name has dots. This name splits into class ZorvaEngine.Analytics.Analytics and
    // method Transaction; the repeated word is a namespace followed by a class of the same name.
    Register_ZorvaEngine_Analytics_Analytics_Transaction();
    Register_ZorvaEngine_Analytics_Analytics_SendCustomEventName();
    Register_ZorvaEngine_Analytics_Analytics_SendCustomEvent();
    // ZorvaEngine.Analytics.CustomEventData
    Register_ZorvaEngine_Analytics_CustomEventData_Internal_Create();
    // Underscores alone do not show where the class ends, because method names hold them too. The
    // class heading settles it: here the class is CustomEventData and the method is
    // Internal_Destroy, not Destroy.
    Register_ZorvaEngine_Analytics_CustomEventData_Internal_Destroy();
    // Each value type has a method name of its own, from string through the signed and unsigned
    // integers to bool and double, instead of overloads of one Add. A further type therefore means
    // a new name, a new registration function and a new line.
    Register_ZorvaEngine_Analytics_CustomEventData_AddString();
    Register_ZorvaEngine_Analytics_CustomEventData_AddInt32();
    Register_ZorvaEngine_Analytics_CustomEventData_AddUInt32();
    Register_ZorvaEngine_Analytics_CustomEventData_AddInt64();
    Register_ZorvaEngine_Analytics_CustomEventData_AddUInt64();
    Register_ZorvaEngine_Analytics_CustomEventData_AddBool();
    Register_ZorvaEngine_Analytics_CustomEventData_AddDouble();
    // ZorvaEngine.Animation
    Register_ZorvaEngine_Animation_get_clip();
    // A script property is two methods, a get_ and a set_ accessor, so a property that can be read
    // and written takes two lines. One that has a single line here is registered in that direction
    // alone.
    Register_ZorvaEngine_Animation_set_clip();
    // INTERNAL_CALL_ is part of this function's name, and no other entry in the list has that
    // prefix. A search for Animation_Stop does not find it.
    Register_ZorvaEngine_Animation_INTERNAL_CALL_Stop();
    Register_ZorvaEngine_Animation_get_isPlaying();
    Register_ZorvaEngine_Animation_PlayDefaultAnimation();
    Register_ZorvaEngine_Animation_GetState();
    Register_ZorvaEngine_Animation_Play();
    Register_ZorvaEngine_Animation_GetStateAtIndex();
    Register_ZorvaEngine_Animation_GetStateCount();
    Register_ZorvaEngine_Animation_GetClipCount();
    // ZorvaEngine.AnimationClip
    Register_ZorvaEngine_AnimationClip_get_length();
    Register_ZorvaEngine_AnimationClip_Internal_CreateAnimationClip();
    // ZorvaEngine.AnimationCurve
    Register_ZorvaEngine_AnimationCurve_Internal_Create();
    Register_ZorvaEngine_AnimationCurve_Internal_Destroy();
    Register_ZorvaEngine_AnimationCurve_Internal_Equals();
    Register_ZorvaEngine_AnimationCurve_Evaluate();
    // Endings such as _Internal and _Injected belong to the declared function name and cannot be
    // dropped to make the list uniform. GetKey_Injected and GetKeys, just below, are two separate
    // entries and not two spellings of one.
    Register_ZorvaEngine_AnimationCurve_AddKey_Internal_Injected();
    Register_ZorvaEngine_AnimationCurve_get_length();
    Register_ZorvaEngine_AnimationCurve_GetKey_Injected();
    Register_ZorvaEngine_AnimationCurve_GetKeys();
    // Two properties, preWrapMode and postWrapMode, take four lines with both getters first. In
    // blocks such as RectOffset the getter and setter alternate instead, so a property's other
    // half may stand a line or two further on.
    Register_ZorvaEngine_AnimationCurve_get_preWrapMode();
    Register_ZorvaEngine_AnimationCurve_get_postWrapMode();
    Register_ZorvaEngine_AnimationCurve_set_preWrapMode();
    Register_ZorvaEngine_AnimationCurve_set_postWrapMode();
    // ZorvaEngine.AnimationState
    Register_ZorvaEngine_AnimationState_get_clip();
    // ZorvaEngine.Animator
    Register_ZorvaEngine_Animator_StringToHash();
    // String closes the names of this call and the next three. It is part of the method name, so a
    // variant of SetFloat with another kind of key would be a further entry beside this one and
    // not a change to it.
    Register_ZorvaEngine_Animator_SetFloatString();
    Register_ZorvaEngine_Animator_SetBoolString();
    Register_ZorvaEngine_Animator_SetTriggerString();
    Register_ZorvaEngine_Animator_ResetTriggerString();
    Register_ZorvaEngine_Animator_get_layerCount();
    Register_ZorvaEngine_Animator_GetLayerWeight();
    Register_ZorvaEngine_Animator_GetAnimatorStateInfo();
    Register_ZorvaEngine_Animator_GetAnimatorClipInfoCount();
    Register_ZorvaEngine_Animator_GetAnimatorClipInfoInternal();
    Register_ZorvaEngine_Animator_get_hasBoundPlayables();
    Register_ZorvaEngine_Animator_InternalGetBehaviours();
    // The class here is AnimatorClipInfo, not Animator, although the line closes the Animator
    // block and has no heading of its own. Look for calls of that struct here.
    Register_ZorvaEngine_AnimatorClipInfo_InstanceIDToAnimationClipPPtr();
    // ZorvaEngine.Application
    Register_ZorvaEngine_Application_Quit();
    Register_ZorvaEngine_Application_CanStreamedLevelBeLoaded();
    Register_ZorvaEngine_Application_get_isPlaying();
    Register_ZorvaEngine_Application_get_isFocused();
    Register_ZorvaEngine_Application_get_platform();
    // Registered as a setter alone, as targetFrameRate is further down this block. Reading either
    // property through a native accessor would take a get_ entry of its own.
    Register_ZorvaEngine_Application_set_runInBackground();
    Register_ZorvaEngine_Application_get_dataPath();
    Register_ZorvaEngine_Application_get_streamingAssetsPath();
    Register_ZorvaEngine_Application_get_persistentDataPath();
    Register_ZorvaEngine_Application_get_zorvaVersion();
    Register_ZorvaEngine_Application_get_version();
    Register_ZorvaEngine_Application_get_identifier();
    Register_ZorvaEngine_Application_get_cloudProjectId();
    Register_ZorvaEngine_Application_RequestAdvertisingIdentifierAsync();
    Register_ZorvaEngine_Application_OpenURL();
    Register_ZorvaEngine_Application_set_targetFrameRate();
    Register_ZorvaEngine_Application_SetLogCallbackDefined();
    Register_ZorvaEngine_Application_get_internetReachability();
    // ZorvaEngine.AudioClip
    Register_ZorvaEngine_AudioClip_get_length();
    // ZorvaEngine.AudioSource
    Register_ZorvaEngine_AudioSource_get_volume();
    Register_ZorvaEngine_AudioSource_set_volume();
    // Volume goes through get_volume and set_volume, but pitch through GetPitch and SetPitch. The
    // spelling follows the script method that is being bound, so it cannot be evened out in this
    // list alone; the script side and the registration function would have to change with it.
    Register_ZorvaEngine_AudioSource_GetPitch();
    Register_ZorvaEngine_AudioSource_SetPitch();
    Register_ZorvaEngine_AudioSource_get_mute();
    Register_ZorvaEngine_AudioSource_set_mute();
    Register_ZorvaEngine_AudioSource_get_loop();
    Register_ZorvaEngine_AudioSource_set_loop();
    Register_ZorvaEngine_AudioSource_get_clip();
    Register_ZorvaEngine_AudioSource_set_clip();
    Register_ZorvaEngine_AudioSource_get_isPlaying();
    Register_ZorvaEngine_AudioSource_PlayHelper();
    Register_ZorvaEngine_AudioSource_Stop();
    Register_ZorvaEngine_AudioSource_PlayOneShotHelper();
    // From here to the end of the block six properties are registered for writing alone:
    // spatialBlend, reverbZoneMix, the three bypass switches and dopplerLevel. The volume, pitch,
    // mute, loop and clip entries above come in both directions.
    Register_ZorvaEngine_AudioSource_set_spatialBlend();
    Register_ZorvaEngine_AudioSource_set_reverbZoneMix();
    Register_ZorvaEngine_AudioSource_set_bypassEffects();
    Register_ZorvaEngine_AudioSource_set_bypassListenerEffects();
    Register_ZorvaEngine_AudioSource_set_bypassReverbZones();
    Register_ZorvaEngine_AudioSource_set_dopplerLevel();
    // ZorvaEngine.AssetBundle
    Register_ZorvaEngine_AssetBundle_LoadFromFile_Internal();
    Register_ZorvaEngine_AssetBundle_LoadAsset_Internal();
    Register_ZorvaEngine_AssetBundle_Unload();
    // ZorvaEngine.AsyncOperation
    Register_ZorvaEngine_AsyncOperation_InternalDestroy();
    // The two properties of this class run in opposite directions: isDone is registered for
    // reading and allowSceneActivation for writing.
    Register_ZorvaEngine_AsyncOperation_get_isDone();
    Register_ZorvaEngine_AsyncOperation_set_allowSceneActivation();
    // ZorvaEngine.Behaviour
    Register_ZorvaEngine_Behaviour_get_enabled();
    Register_ZorvaEngine_Behaviour_set_enabled();
    // Read-only here, unlike enabled above it, which has both accessors. The two are separate
    // calls, so a change to the native side of one does not reach the other through this list.
    Register_ZorvaEngine_Behaviour_get_isActiveAndEnabled();
    // ZorvaEngine.BoxCollider2D
    Register_ZorvaEngine_BoxCollider2D_set_size_Injected();
    // ZorvaEngine.Camera
    Register_ZorvaEngine_Camera_Calls();
    // ZorvaEngine.Canvas
    RegisterCanvasInternalCalls();
    // ZorvaEngine.CanvasGroup
    RegisterCanvasGroupInternalCalls();
    // ZorvaEngine.CanvasRenderer
    RegisterCanvasRendererInternalCalls();
    // ZorvaEngine.CharacterController
    RegisterCharacterControllerInternalCalls();
    // ZorvaEngine.CircleCollider2D
    Register_ZorvaEngine_CircleCollider2D_set_radius();
    // ZorvaEngine.Collider2D
    Register_ZorvaEngine_Collider2D_set_isTrigger();
    // Collider2D is spread over two places. Its trigger and offset setters are here, while
    // get_attachedRigidbody stands in the 2D physics block much further down, next to
    // PolygonCollider2D. Check both before adding a call for this class.
    Register_ZorvaEngine_Collider2D_set_offset_Injected();
    // ZorvaEngine.Component
    Register_ZorvaEngine_Component_get_transform();
    Register_ZorvaEngine_Component_get_gameObject();
    // GameObject has an entry with the same method name further down. The class is part of what is
    // registered, so these are two calls with two registration functions, and a change to the
    // signature of one has to be considered for the other separately.
    Register_ZorvaEngine_Component_GetComponentFastPath();
    Register_ZorvaEngine_Component_GetComponentsForListInternal();
    // ZorvaEngine.ComputeShader
    Register_ZorvaEngine_ComputeShader_FindKernel();
    // ZorvaEngine.Coroutine
    ScriptingApi::AddInternalCall("ZorvaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
    // ZorvaEngine.CrashReportHandler.CrashReportHandler
    Register_ZorvaEngine_CrashReportHandler_CrashReportHandler_set_logBufferSize();
    // ZorvaEngine.Cubemap
    Register_ZorvaEngine_Cubemap_Internal_CreateImpl();
    Register_ZorvaEngine_Cubemap_get_isReadable();
    // ZorvaEngine.CubemapArray
    Register_ZorvaEngine_CubemapArray_Internal_CreateImpl();
    // Texture2DArray has no heading of its own; its two entries alternate with those of
    // CubemapArray. A line moved or removed by its position in the block, and not by its full
    // name, can easily hit the wrong class.
    Register_ZorvaEngine_Texture2DArray_Internal_CreateImpl();
    Register_ZorvaEngine_CubemapArray_get_isReadable();
    Register_ZorvaEngine_Texture2DArray_get_isReadable();
    // ZorvaEngine.CullingGroup
    Register_ZorvaEngine_CullingGroup_DisposeInternal();
    // CullingGroup has two separate entries, DisposeInternal and this one, and neither stands in
    // for the other. Both names must stay in step with the script class that calls them.
    Register_ZorvaEngine_CullingGroup_FinalizerFailure();
    // ZorvaEngine.Cursor
    Register_ZorvaEngine_Cursor_get_lockState();
    // ZorvaEngine.Debug
    Register_ZorvaEngine_Debug_get_isDebugBuild();
    // ZorvaEngine.DebugLogHandler
    Register_ZorvaEngine_DebugLogHandler_Internal_Log();
    Register_ZorvaEngine_DebugLogHandler_Internal_LogException();
    // ZorvaEngine.Diagnostics.Utils
    Register_ZorvaEngine_Diagnostics_Utils_ForceCrash();
    // ZorvaEngine.Display
    Register_ZorvaEngine_Display_GetSystemExtImpl();
    Register_ZorvaEngine_Display_GetRenderingExtImpl();
    Register_ZorvaEngine_Display_RelativeMouseAtImpl();
    // ZorvaEngine.Font
    RegisterFontInternalCalls();
    // ZorvaEngine.Audio.AudioMixer
    Register_ZorvaEngine_Audio_AudioMixer_SetFloat();
    // AudioMixer lives in the namespace ZorvaEngine.Audio and is listed here after Font, away from
    // AudioClip and AudioSource, which belong directly to ZorvaEngine and stand much earlier.
    Register_ZorvaEngine_Audio_AudioMixer_GetFloat();
    // ZorvaEngine.Experimental.Audio.AudioSampleProvider
    Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalRemove();
    Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalSetScriptingPtr();
    // ZorvaEngine.Experimental.IntegratedSubsystem
    Register_ZorvaEngine_Experimental_IntegratedSubsystem_SetHandle();
    // ZorvaEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem
    Register_ZorvaEngine_Experimental_Rendering_BuiltinRuntimeReflectionSystem_BuiltinUpdate();
    // ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility
    Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat();
    // GetGraphicsFormat_Native is registered twice, once for TextureFormat on the line above and
    // once for RenderTextureFormat here. The ending keeps the two C++ functions apart; without it
    // both lines would name the same one.
    Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat();
    Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_IsSRGBFormat();
    Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_IsCompressedTextureFormat();
    // ZorvaEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings
    Register_ZorvaEngine_Experimental_Rendering_ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance();
    // ZorvaEngine.Experimental.SubsystemManager
    Register_ZorvaEngine_Experimental_SubsystemManager_ReportSingleSubsystemAnalytics();
    // A line like this calls the registration function and not the native end.
    // StaticConstructScriptingClassMap is therefore not itself called by this statement, whatever
    // its name suggests about building a map.
    Register_ZorvaEngine_Experimental_SubsystemManager_StaticConstructScriptingClassMap();
    // ZorvaEngine.Experimental.VFX.VFXEventAttribute
    Register_ZorvaEngine_Experimental_VFX_VFXEventAttribute_Internal_Destroy();
    // ZorvaEngine.Experimental.VFX.VFXSpawnerState
    Register_ZorvaEngine_Experimental_VFX_VFXSpawnerState_Internal_Destroy();
    // ZorvaEngine.GameObject
    Register_ZorvaEngine_GameObject_GetComponent();
    Register_ZorvaEngine_GameObject_GetComponentFastPath();
    Register_ZorvaEngine_GameObject_GetComponentInChildren();
    Register_ZorvaEngine_GameObject_GetComponentInParent();
    // The component lookups use different method names on the two classes: GetComponentsInternal
    // here and GetComponentsForListInternal on Component. Only get_transform and
    // GetComponentFastPath are registered under the same method name for both.
    Register_ZorvaEngine_GameObject_GetComponentsInternal();
    Register_ZorvaEngine_GameObject_Internal_AddComponentWithType();
    Register_ZorvaEngine_GameObject_get_transform();
    Register_ZorvaEngine_GameObject_get_layer();
    Register_ZorvaEngine_GameObject_set_layer();
    // Active state is written with one call, SetActive, and read with two, activeSelf and
    // activeInHierarchy. There is no set_ accessor to match either getter, so a search for the
    // setter has to use the method name.
    Register_ZorvaEngine_GameObject_SetActive();
    Register_ZorvaEngine_GameObject_get_activeSelf();
    Register_ZorvaEngine_GameObject_get_activeInHierarchy();
    // A setter alone, in contrast to layer above, which is registered for both reading and
    // writing.
    Register_ZorvaEngine_GameObject_set_isStatic();
    Register_ZorvaEngine_GameObject_SendMessage();
    Register_ZorvaEngine_GameObject_Internal_CreateGameObject();
    Register_ZorvaEngine_GameObject_Find();
    Register_ZorvaEngine_GameObject_get_scene_Injected();
    // ZorvaEngine.GUILayer
    Register_ZorvaEngine_GUILayer_HitTest_Injected();
    // ZorvaEngine.Gizmos
    Register_ZorvaEngine_Gizmos_DrawLine_Injected();
    Register_ZorvaEngine_Gizmos_DrawWireSphere_Injected();
    Register_ZorvaEngine_Gizmos_DrawSphere_Injected();
    // The color of the gizmos is registered for writing alone, and as a call separate from the
    // draw calls above. None of the draw names carries a color of its own.
    Register_ZorvaEngine_Gizmos_set_color_Injected();
    // ZorvaEngine.Gradient
    Register_ZorvaEngine_Gradient_Init();
    // Creation and release have a different spelling in nearly every class: Init and Cleanup here,
    // Internal_Create and Internal_Destroy for AnimationCurve, CreateImpl and DestroyImpl for
    // MaterialPropertyBlock, InternalCreate and InternalDestroy for RectOffset. Use the spelling
    // of the class at hand, and keep both halves of a pair when lines are moved.
    Register_ZorvaEngine_Gradient_Cleanup();
    Register_ZorvaEngine_Gradient_Internal_Equals();
    Register_ZorvaEngine_Gradient_Evaluate_Injected();
    Register_ZorvaEngine_Gradient_get_colorKeys();
    // ZorvaEngine.Graphics
    Register_ZorvaEngine_Graphics_Internal_GetMaxDrawMeshInstanceCount();
    // _Region singles out one form of CopyTexture. Another form would need its own ending and its
    // own line, as with the two GetGraphicsFormat_Native entries above.
    Register_ZorvaEngine_Graphics_CopyTexture_Region();
    // ZorvaEngine.Handheld
    Register_ZorvaEngine_Handheld_Vibrate();
    // ZorvaEngine.Input
    Register_ZorvaEngine_Input_GetKeyInt();
    // The key calls list Up before Down, while the button and mouse button calls below list Down
    // before Up. The names differ by one short word, so match them by name and not by their place
    // in the group.
    Register_ZorvaEngine_Input_GetKeyUpInt();
    Register_ZorvaEngine_Input_GetKeyDownInt();
    Register_ZorvaEngine_Input_GetAxis();
    // GetAxis and GetAxisRaw are two entries; Raw is not a flag on a shared call.
    Register_ZorvaEngine_Input_GetAxisRaw();
    Register_ZorvaEngine_Input_GetButton();
    Register_ZorvaEngine_Input_GetButtonDown();
    Register_ZorvaEngine_Input_GetButtonUp();
    Register_ZorvaEngine_Input_GetMouseButton();
    Register_ZorvaEngine_Input_GetMouseButtonDown();
    Register_ZorvaEngine_Input_GetMouseButtonUp();
    Register_ZorvaEngine_Input_GetTouch_Injected();
    // Registered for writing alone. The mouse and touch values after it, from mousePosition to
    // touchSupported, are read through getters, with imeCompositionMode and compositionCursorPos
    // the two that also have a setter.
    Register_ZorvaEngine_Input_set_simulateMouseWithTouches();
    Register_ZorvaEngine_Input_get_mousePosition_Injected();
    Register_ZorvaEngine_Input_get_mouseScrollDelta_Injected();
    Register_ZorvaEngine_Input_get_imeCompositionMode();
    Register_ZorvaEngine_Input_set_imeCompositionMode();
    Register_ZorvaEngine_Input_get_compositionString();
    Register_ZorvaEngine_Input_get_compositionCursorPos_Injected();
    Register_ZorvaEngine_Input_set_compositionCursorPos_Injected();
    Register_ZorvaEngine_Input_get_mousePresent();
    Register_ZorvaEngine_Input_get_touchCount();
    Register_ZorvaEngine_Input_get_touchSupported();
    // ZorvaEngine.iOS.NotificationHelper
    Register_ZorvaEngine_iOS_NotificationHelper_DestroyLocal();
    // Sorting ignores case, so the namespace iOS falls between Input and JsonUtility: "in" comes
    // before "io", and "i" before "j". The function name keeps the small i, and C++ names are
    // sensitive to case.
    Register_ZorvaEngine_iOS_NotificationHelper_DestroyRemote();
    // ZorvaEngine.JsonUtility
    ScriptingApi::AddInternalCall<JsonUtility_ToJsonInternal_Function>("ZorvaEngine.JsonUtility::ToJsonInternal",
                                                                       &JsonUtility_CUSTOM_ToJsonInternal);
    // The compiler checks the function type but not the text, so a misspelt script name still
    // builds. The text is the dotted class name, two colons and the method: class
    // ZorvaEngine.JsonUtility and method FromJsonInternal in this row.
    ScriptingApi::AddInternalCall<JsonUtility_FromJsonInternal_Function>("ZorvaEngine.JsonUtility::FromJsonInternal",
                                                                         &JsonUtility_CUSTOM_FromJsonInternal);
    // ZorvaEngine.LayerMask
    Register_ZorvaEngine_LayerMask_NameToLayer();
    // ZorvaEngine.Light
    Register_ZorvaEngine_Light_get_color_Injected();
    // Both accessors of color end in _Injected, while those of intensity and shadowStrength do
    // not. The ending goes with the single call and not with the class, so it has to be checked
    // line by line.
    Register_ZorvaEngine_Light_set_color_Injected();
    Register_ZorvaEngine_Light_get_intensity();
    Register_ZorvaEngine_Light_set_intensity();
    Register_ZorvaEngine_Light_get_shadowStrength();
    Register_ZorvaEngine_Light_set_shadowStrength();
    // ZorvaEngine.LineRenderer
    Register_ZorvaEngine_LineRenderer_set_startColor_Injected();
    // The start and end colors are two entries, both setters. The widths of TrailRenderer, further
    // down, are split into start and end in the same way but have getters as well.
    Register_ZorvaEngine_LineRenderer_set_endColor_Injected();
    // ZorvaEngine.Material
    Register_ZorvaEngine_Material_CreateWithShader();
    // A material can be created in three ways, each with an entry of its own: from a shader, from
    // another material and from a string. A change to one of these calls leaves the other two
    // entries as they are.
    Register_ZorvaEngine_Material_CreateWithMaterial();
    Register_ZorvaEngine_Material_CreateWithString();
    Register_ZorvaEngine_Material_get_shader();
    Register_ZorvaEngine_Material_set_shader();
    Register_ZorvaEngine_Material_HasProperty();
    // The render queue is registered as a setter alone and passCount, three lines on, as a getter
    // alone, while shader above has both directions.
    Register_ZorvaEngine_Material_set_renderQueue();
    Register_ZorvaEngine_Material_EnableKeyword();
    Register_ZorvaEngine_Material_DisableKeyword();
    Register_ZorvaEngine_Material_get_passCount();
    Register_ZorvaEngine_Material_CopyPropertiesFromMaterial();
    // Keywords are handled in two ways: EnableKeyword and DisableKeyword above are entries for one
    // keyword, and this pair, GetShaderKeywords and SetShaderKeywords, is named for the whole set.
    Register_ZorvaEngine_Material_GetShaderKeywords();
    Register_ZorvaEngine_Material_SetShaderKeywords();
    Register_ZorvaEngine_Material_SetFloatImpl();
    Register_ZorvaEngine_Material_SetColorImpl_Injected();
    Register_ZorvaEngine_Material_SetMatrixImpl_Injected();
    Register_ZorvaEngine_Material_SetTextureImpl();
    // The getters do not mirror the setters above. Float, color and texture have an entry in both
    // directions, while a matrix can be set but has no getter line in this block.
    Register_ZorvaEngine_Material_GetFloatImpl();
    Register_ZorvaEngine_Material_GetColorImpl_Injected();
    Register_ZorvaEngine_Material_GetTextureImpl();
    // Scale and offset of a texture are read by this one combined call but written by two, one for
    // the offset and one for the scale. A change to how the pair is laid out concerns all three
    // entries.
    Register_ZorvaEngine_Material_GetTextureScaleAndOffsetImpl_Injected();
    Register_ZorvaEngine_Material_SetTextureOffsetImpl_Injected();
    Register_ZorvaEngine_Material_SetTextureScaleImpl_Injected();
    // ZorvaEngine.MaterialPropertyBlock
    Register_ZorvaEngine_MaterialPropertyBlock_CreateImpl();
    Register_ZorvaEngine_MaterialPropertyBlock_DestroyImpl();
    // The property block takes floats and colors here, fewer kinds than the four setters of
    // Material. The method names are the same in both classes, so the class part is what tells
    // SetFloatImpl here from the one for Material.
    Register_ZorvaEngine_MaterialPropertyBlock_SetFloatImpl();
    Register_ZorvaEngine_MaterialPropertyBlock_SetColorImpl_Injected();
    Register_ZorvaEngine_MaterialPropertyBlock_Clear();
    // ZorvaEngine.Mathf
    Register_ZorvaEngine_Mathf_GammaToLinearSpace();
    Register_ZorvaEngine_Mathf_LinearToGammaSpace();
    Register_ZorvaEngine_Mathf_NextPowerOfTwo();
    Register_ZorvaEngine_Mathf_PerlinNoise();
    // ZorvaEngine.Matrix4x4
    Register_ZorvaEngine_Matrix4x4_GetLossyScale_Injected();
    Register_ZorvaEngine_Matrix4x4_TRS_Injected();
    // ZorvaEngine.Mesh
    Register_ZorvaEngine_Mesh_GetAllocArrayFromChannelImpl();
    // Vertex data has no entry per attribute. It passes through channel calls:
    // GetAllocArrayFromChannelImpl above reads, SetArrayForChannelImpl below writes, and this one
    // asks whether a channel is there. Indices have their own pair, GetIndicesImpl and
    // SetIndicesImpl.
    Register_ZorvaEngine_Mesh_HasChannel();
    Register_ZorvaEngine_Mesh_get_canAccess();
    // The setter of subMeshCount is the last line of this block and not the next one, so the two
    // accessors are easily taken for a lone getter and a lone setter.
    Register_ZorvaEngine_Mesh_get_subMeshCount();
    Register_ZorvaEngine_Mesh_GetIndicesImpl();
    Register_ZorvaEngine_Mesh_ClearImpl();
    Register_ZorvaEngine_Mesh_Internal_Create();
    Register_ZorvaEngine_Mesh_MarkDynamicImpl();
    Register_ZorvaEngine_Mesh_PrintErrorCantAccessChannel();
    Register_ZorvaEngine_Mesh_RecalculateBoundsImpl();
    Register_ZorvaEngine_Mesh_RecalculateNormalsImpl();
    Register_ZorvaEngine_Mesh_SetArrayForChannelImpl();
    Register_ZorvaEngine_Mesh_SetIndicesImpl();
    Register_ZorvaEngine_Mesh_get_bounds_Injected();
    Register_ZorvaEngine_Mesh_set_bounds_Injected();
    Register_ZorvaEngine_Mesh_set_subMeshCount();
    // ZorvaEngine.MeshFilter
    Register_ZorvaEngine_MeshFilter_get_sharedMesh();
    Register_ZorvaEngine_MeshFilter_set_sharedMesh();
    // mesh and sharedMesh are different properties with separate entries. sharedMesh has both
    // accessors, and mesh has its setter here.
    Register_ZorvaEngine_MeshFilter_set_mesh();
    // ZorvaEngine.MonoBehaviour
    Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged();
    // The closing 2 makes this a second call beside StartCoroutineManaged, not a newer form that
    // replaces it. Both names are registered and both must stay while the script side uses them.
    Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged2();
    Register_ZorvaEngine_MonoBehaviour_StopCoroutine();
    // Stopping a single coroutine has three entries, StopCoroutine, this one and
    // StopCoroutineFromEnumeratorManaged, and StopAllCoroutines is a fourth. The matching
    // ReleaseCoroutine belongs to the class Coroutine and is registered under that heading, far
    // above.
    Register_ZorvaEngine_MonoBehaviour_StopCoroutineManaged();
    Register_ZorvaEngine_MonoBehaviour_StopCoroutineFromEnumeratorManaged();
    Register_ZorvaEngine_MonoBehaviour_StopAllCoroutines();
    Register_ZorvaEngine_MonoBehaviour_InvokeDelayed();
    Register_ZorvaEngine_MonoBehaviour_CancelInvoke();
    Register_ZorvaEngine_MonoBehaviour_IsInvoking();
    // Cancelling and querying delayed invocations each come twice: CancelInvoke and IsInvoking,
    // and then the two Internal_ names that end in All. The longer names are separate calls and
    // not wrappers made by this list.
    Register_ZorvaEngine_MonoBehaviour_Internal_CancelInvokeAll();
    Register_ZorvaEngine_MonoBehaviour_Internal_IsInvokingAll();
    Register_ZorvaEngine_MonoBehaviour_IsObjectMonoBehaviour();
    Register_ZorvaEngine_MonoBehaviour_get_useGUILayout();
    Register_ZorvaEngine_MonoBehaviour_set_useGUILayout();
    Register_ZorvaEngine_MonoBehaviour_GetScriptClassName();
    // ZorvaEngine.Networking: CertificateHandler, DownloadHandler, DownloadHandlerBuffer, UploadHandler,
    // UploadHandlerRaw, ZorvaWebRequest
    RegisterZorvaWebRequestInternalCalls();
    // ZorvaEngine.NoAllocHelpers
    Register_ZorvaEngine_NoAllocHelpers_ExtractArrayFromList();
    // ZorvaEngine.Object
    Register_ZorvaEngine_Object_Destroy();
    // Destroy and DestroyImmediate are separate entries, so a change made for one does not carry
    // over to the other.
    Register_ZorvaEngine_Object_DestroyImmediate();
    Register_ZorvaEngine_Object_FindObjectsOfType();
    Register_ZorvaEngine_Object_DontDestroyOnLoad();
    Register_ZorvaEngine_Object_get_hideFlags();
    Register_ZorvaEngine_Object_set_hideFlags();
    Register_ZorvaEngine_Object_GetOffsetOfInstanceIDInCPlusPlusObject();
    // Four calls form a two by two set: clone or instantiate, each without and with a parent. The
    // two instantiate names end in _Injected and the two clone names do not, so the endings cannot
    // be copied from one half to the other.
    Register_ZorvaEngine_Object_Internal_CloneSingle();
    Register_ZorvaEngine_Object_Internal_CloneSingleWithParent();
    Register_ZorvaEngine_Object_Internal_InstantiateSingle_Injected();
    Register_ZorvaEngine_Object_Internal_InstantiateSingleWithParent_Injected();
    Register_ZorvaEngine_Object_ToString();
    // The name of an object is reached through GetName and SetName and not through get_name and
    // set_name, whereas hideFlags above uses accessor names.
    Register_ZorvaEngine_Object_GetName();
    Register_ZorvaEngine_Object_SetName();
    Register_ZorvaEngine_Object_FindObjectFromInstanceID();
    // ZorvaEngine.ParticleSystem, its module views and ZorvaEngine.ParticleSystemRenderer
    RegisterParticleSystemInternalCalls();
    // ZorvaEngine.Physics, ZorvaEngine.PhysicsScene, ZorvaEngine.RaycastHit and the 3D colliders
    Register_ZorvaEngine_Physics_Internal_RaycastAll_Injected();
    Register_ZorvaEngine_Physics_get_defaultPhysicsScene_Injected();
    Register_ZorvaEngine_Physics_get_gravity_Injected();
    Register_ZorvaEngine_Physics_IgnoreCollision();
    // A ray query on the scene has three entries: RaycastTest, Raycast and RaycastNonAlloc.
    // SphereCast, which follows them, has the prefix Query_ in place of Internal_, so one search
    // pattern does not cover all four.
    Register_ZorvaEngine_PhysicsScene_Internal_RaycastTest_Injected();
    Register_ZorvaEngine_PhysicsScene_Internal_Raycast_Injected();
    Register_ZorvaEngine_PhysicsScene_Internal_RaycastNonAlloc_Injected();
    Register_ZorvaEngine_PhysicsScene_Query_SphereCast_Injected();
    Register_ZorvaEngine_RaycastHit_CalculateRaycastTexCoord_Injected();
    // Collider, BoxCollider, SphereCollider and RaycastHit also have rows in the 3D physics class
    // table. That table and this list are kept separately, so renaming one of these classes on the
    // script side has to be carried into both.
    Register_ZorvaEngine_Collider_get_attachedRigidbody();
    Register_ZorvaEngine_Collider_Raycast_Injected();
    Register_ZorvaEngine_BoxCollider_set_center_Injected();
    Register_ZorvaEngine_BoxCollider_set_size_Injected();
    Register_ZorvaEngine_SphereCollider_set_radius();
    // ZorvaEngine.Terrain and ZorvaEngine.TerrainData
    Register_ZorvaEngine_Terrain_get_terrainData();
    // Terrain stands here, between the 3D and the 2D physics calls, and not near Texture or
    // Tilemap. The entries of TerrainData follow those of Terrain without a heading between them,
    // starting at GetBoundaryValue.
    Register_ZorvaEngine_Terrain_get_allowAutoConnect();
    Register_ZorvaEngine_Terrain_get_groupingID();
    Register_ZorvaEngine_Terrain_SetNeighbors();
    Register_ZorvaEngine_Terrain_get_activeTerrains();
    Register_ZorvaEngine_TerrainData_GetBoundaryValue();
    Register_ZorvaEngine_TerrainData_Internal_Create();
    Register_ZorvaEngine_TerrainData_get_size_Injected();
    Register_ZorvaEngine_TerrainData_GetAlphamapResolutionInternal();
    Register_ZorvaEngine_TerrainData_get_users();
    // ZorvaEngine.Physics2D, ZorvaEngine.PhysicsScene2D and the 2D physics components
    Register_ZorvaEngine_Physics2D_GetRayIntersectionAll_Internal_Injected();
    // This block mixes many classes under one heading, so the class has to be read from each
    // function name. IgnoreCollision, for example, is registered here for Physics2D and above for
    // Physics.
    Register_ZorvaEngine_Physics2D_get_queriesHitTriggers();
    Register_ZorvaEngine_Physics2D_IgnoreCollision();
    Register_ZorvaEngine_PhysicsScene2D_Raycast_Internal_Injected();
    // Raycast is registered in three forms, a plain one, Array and List. The other casts have
    // fewer: CircleCast has the plain form here, and BoxCast and GetRayIntersection have the Array
    // form.
    Register_ZorvaEngine_PhysicsScene2D_RaycastArray_Internal_Injected();
    Register_ZorvaEngine_PhysicsScene2D_RaycastList_Internal_Injected();
    Register_ZorvaEngine_PhysicsScene2D_CircleCast_Internal_Injected();
    Register_ZorvaEngine_PhysicsScene2D_BoxCastArray_Internal_Injected();
    Register_ZorvaEngine_PhysicsScene2D_GetRayIntersectionArray_Internal_Injected();
    // Rigidbody2D is registered line by line here, whereas the 3D Rigidbody goes through one group
    // function further down. A new 2D call is added in this block; a new 3D one belongs behind
    // that function.
    Register_ZorvaEngine_Rigidbody2D_get_position_Injected();
    Register_ZorvaEngine_Rigidbody2D_set_position_Injected();
    Register_ZorvaEngine_Rigidbody2D_get_rotation();
    Register_ZorvaEngine_Rigidbody2D_MovePosition_Injected();
    // Position can be set directly or through MovePosition, but rotation has a getter and this
    // move call and no set_rotation line. _Angle marks the form of MoveRotation that is bound.
    Register_ZorvaEngine_Rigidbody2D_MoveRotation_Angle();
    Register_ZorvaEngine_Rigidbody2D_get_velocity_Injected();
    Register_ZorvaEngine_Rigidbody2D_set_velocity_Injected();
    Register_ZorvaEngine_Rigidbody2D_get_mass();
    Register_ZorvaEngine_Rigidbody2D_set_mass();
    // gravityScale, bodyType and freezeRotation are setters alone, while mass and velocity above
    // have both accessors.
    Register_ZorvaEngine_Rigidbody2D_set_gravityScale();
    Register_ZorvaEngine_Rigidbody2D_set_bodyType();
    Register_ZorvaEngine_Rigidbody2D_set_freezeRotation();
    // The third call of Collider2D, apart from the two under its own heading above.
    // PolygonCollider2D follows here too, although BoxCollider2D and CircleCollider2D have
    // headings of their own.
    Register_ZorvaEngine_Collider2D_get_attachedRigidbody();
    Register_ZorvaEngine_PolygonCollider2D_SetPath_Internal();
    // Joint calls are split by class: connectedBody is registered under Joint2D, connectedAnchor
    // under AnchoredJoint2D, and the limits under HingeJoint2D. The 3D joints are registered by a
    // group function instead.
    Register_ZorvaEngine_Joint2D_get_connectedBody();
    Register_ZorvaEngine_Joint2D_set_connectedBody();
    Register_ZorvaEngine_AnchoredJoint2D_set_connectedAnchor_Injected();
    Register_ZorvaEngine_HingeJoint2D_set_useLimits();
    Register_ZorvaEngine_HingeJoint2D_set_limits_Injected();
    // ZorvaEngine.Playables.PlayableHandle
    Register_ZorvaEngine_Playables_PlayableHandle_IsValid_Injected();
    Register_ZorvaEngine_Playables_PlayableHandle_GetPlayableType_Injected();
    // ZorvaEngine.PlayerConnectionInternal
    Register_ZorvaEngine_PlayerConnectionInternal_IsConnected();
    Register_ZorvaEngine_PlayerConnectionInternal_Initialize();
    // The second Register belongs to the script method, RegisterInternal. UnregisterInternal on
    // the next line is likewise one more call being registered; it does not take an entry back out
    // of this list.
    Register_ZorvaEngine_PlayerConnectionInternal_RegisterInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_UnregisterInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_SendMessage();
    Register_ZorvaEngine_PlayerConnectionInternal_PollInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_DisconnectAll();
    // ZorvaEngine.PlayerPrefs
    Register_ZorvaEngine_PlayerPrefs_TrySetInt();
    Register_ZorvaEngine_PlayerPrefs_TrySetFloat();
    // Set stands twice in this name, unlike in TrySetInt and TrySetFloat. The line has to match
    // the declared function, so a search for TrySetString does not lead here.
    Register_ZorvaEngine_PlayerPrefs_TrySetSetString();
    Register_ZorvaEngine_PlayerPrefs_GetInt();
    Register_ZorvaEngine_PlayerPrefs_GetFloat();
    Register_ZorvaEngine_PlayerPrefs_GetString();
    Register_ZorvaEngine_PlayerPrefs_HasKey();
    Register_ZorvaEngine_PlayerPrefs_DeleteKey();
    // DeleteKey and DeleteAll are two entries. This line names the registration function, so
    // DeleteAll itself is not called by the statement.
    Register_ZorvaEngine_PlayerPrefs_DeleteAll();
    Register_ZorvaEngine_PlayerPrefs_Save();
    // ZorvaEngine.Profiling.CustomSampler
    Register_ZorvaEngine_Profiling_CustomSampler_CreateInternal();
    // ZorvaEngine.QualitySettings
    Register_ZorvaEngine_QualitySettings_get_activeColorSpace();
    // ZorvaEngine.Quaternion
    Register_ZorvaEngine_Quaternion_AngleAxis_Injected();
    // Conversion from and to Euler angles is a pair of entries, and both names say Rad. The two
    // differ by From and To alone, which is easy to misread when a line is copied.
    Register_ZorvaEngine_Quaternion_Internal_FromEulerRad_Injected();
    Register_ZorvaEngine_Quaternion_Internal_ToEulerRad_Injected();
    Register_ZorvaEngine_Quaternion_Inverse_Injected();
    Register_ZorvaEngine_Quaternion_Lerp_Injected();
    Register_ZorvaEngine_Quaternion_LookRotation_Injected();
    Register_ZorvaEngine_Quaternion_Slerp_Injected();
    // ZorvaEngine.Random
    Register_ZorvaEngine_Random_get_insideUnitSphere_Injected();
    // The setter of this property closes the block, with the value, circle, seed and range calls
    // in between. InitState is a separate entry and not the setter.
    Register_ZorvaEngine_Random_get_state_Injected();
    Register_ZorvaEngine_Random_get_value();
    Register_ZorvaEngine_Random_GetRandomUnitCircle();
    Register_ZorvaEngine_Random_InitState();
    Register_ZorvaEngine_Random_Range();
    // The integer range call has a longer stem, RandomRangeInt, than Range above it. The two are
    // separate entries, and neither name can be derived from the other.
    Register_ZorvaEngine_Random_RandomRangeInt();
    Register_ZorvaEngine_Random_set_state_Injected();
    // ZorvaEngine.RectOffset
    Register_ZorvaEngine_RectOffset_InternalCreate();
    Register_ZorvaEngine_RectOffset_InternalDestroy();
    Register_ZorvaEngine_RectOffset_get_left();
    Register_ZorvaEngine_RectOffset_set_left();
    Register_ZorvaEngine_RectOffset_get_right();
    Register_ZorvaEngine_RectOffset_set_right();
    Register_ZorvaEngine_RectOffset_get_top();
    Register_ZorvaEngine_RectOffset_set_top();
    Register_ZorvaEngine_RectOffset_get_bottom();
    Register_ZorvaEngine_RectOffset_set_bottom();
    // The four sides above have a getter and a setter each; horizontal and vertical have a getter
    // alone.
    Register_ZorvaEngine_RectOffset_get_horizontal();
    Register_ZorvaEngine_RectOffset_get_vertical();
    Register_ZorvaEngine_RectOffset_Remove_Injected();
    // ZorvaEngine.RectTransform
    Register_ZorvaEngine_RectTransform_get_rect_Injected();
    // Five properties follow as pairs, anchorMin, anchorMax, anchoredPosition, sizeDelta and
    // pivot, while rect above is read-only. Position, rotation and scale are registered under
    // Transform and not here.
    Register_ZorvaEngine_RectTransform_get_anchorMin_Injected();
    Register_ZorvaEngine_RectTransform_set_anchorMin_Injected();
    Register_ZorvaEngine_RectTransform_get_anchorMax_Injected();
    Register_ZorvaEngine_RectTransform_set_anchorMax_Injected();
    Register_ZorvaEngine_RectTransform_get_anchoredPosition_Injected();
    Register_ZorvaEngine_RectTransform_set_anchoredPosition_Injected();
    Register_ZorvaEngine_RectTransform_get_sizeDelta_Injected();
    Register_ZorvaEngine_RectTransform_set_sizeDelta_Injected();
    Register_ZorvaEngine_RectTransform_get_pivot_Injected();
    Register_ZorvaEngine_RectTransform_set_pivot_Injected();
    // ZorvaEngine.RectTransformUtility
    RegisterRectTransformUtilityInternalCalls();
    // ZorvaEngine.RemoteConfigSettings
    Register_ZorvaEngine_RemoteConfigSettings_Internal_Destroy();
    // ZorvaEngine.Renderer
    Register_ZorvaEngine_Renderer_get_enabled();
    Register_ZorvaEngine_Renderer_set_enabled();
    Register_ZorvaEngine_Renderer_get_shadowCastingMode();
    Register_ZorvaEngine_Renderer_set_shadowCastingMode();
    Register_ZorvaEngine_Renderer_get_receiveShadows();
    Register_ZorvaEngine_Renderer_set_receiveShadows();
    Register_ZorvaEngine_Renderer_get_motionVectorGenerationMode();
    Register_ZorvaEngine_Renderer_set_motionVectorGenerationMode();
    Register_ZorvaEngine_Renderer_get_lightProbeUsage();
    Register_ZorvaEngine_Renderer_set_lightProbeUsage();
    Register_ZorvaEngine_Renderer_get_reflectionProbeUsage();
    Register_ZorvaEngine_Renderer_set_reflectionProbeUsage();
    // The sorting layer has two pairs of accessors, one by name and one by ID, and the order
    // within it has a third. SortingLayer, the class that turns an ID into a layer value, has its
    // own entry further down.
    Register_ZorvaEngine_Renderer_get_sortingLayerName();
    Register_ZorvaEngine_Renderer_set_sortingLayerName();
    Register_ZorvaEngine_Renderer_get_sortingLayerID();
    Register_ZorvaEngine_Renderer_set_sortingLayerID();
    Register_ZorvaEngine_Renderer_get_sortingOrder();
    Register_ZorvaEngine_Renderer_set_sortingOrder();
    Register_ZorvaEngine_Renderer_get_probeAnchor();
    Register_ZorvaEngine_Renderer_set_probeAnchor();
    // Reading and writing are not symmetrical. A single material can be read through GetMaterial
    // or GetSharedMaterial but is written through SetMaterial; an array is read through
    // GetSharedMaterialArray and written through SetMaterialArray.
    Register_ZorvaEngine_Renderer_GetMaterial();
    Register_ZorvaEngine_Renderer_GetSharedMaterial();
    Register_ZorvaEngine_Renderer_SetMaterial();
    Register_ZorvaEngine_Renderer_SetMaterialArray();
    Register_ZorvaEngine_Renderer_GetSharedMaterialArray();
    // Here the setter comes before the getter, the reverse of the accessor pairs above. The blocks
    // themselves are made, filled and cleared through the MaterialPropertyBlock entries.
    Register_ZorvaEngine_Renderer_Internal_SetPropertyBlock();
    Register_ZorvaEngine_Renderer_Internal_GetPropertyBlock();
    // ZorvaEngine.Rendering.BatchRendererGroup
    Register_ZorvaEngine_Rendering_BatchRendererGroup_Create();
    Register_ZorvaEngine_Rendering_BatchRendererGroup_Destroy();
    // ZorvaEngine.RenderTexture
    Register_ZorvaEngine_RenderTexture_get_width();
    // RenderTexture has accessors of its own for width and height, in both directions. Texture,
    // further down, registers GetDataWidth and GetDataHeight, which are different calls with
    // different names.
    Register_ZorvaEngine_RenderTexture_set_width();
    Register_ZorvaEngine_RenderTexture_get_height();
    Register_ZorvaEngine_RenderTexture_set_height();
    Register_ZorvaEngine_RenderTexture_set_graphicsFormat();
    Register_ZorvaEngine_RenderTexture_SetSRGBReadWrite();
    Register_ZorvaEngine_RenderTexture_Internal_Create();
    // The descriptor calls have unlike names: SetRenderTextureDescriptor writes and GetDescriptor
    // reads. Searching for the shorter name with Set in front finds nothing.
    Register_ZorvaEngine_RenderTexture_SetRenderTextureDescriptor_Injected();
    Register_ZorvaEngine_RenderTexture_GetDescriptor_Injected();
    Register_ZorvaEngine_RenderTexture_set_depth();
    // ZorvaEngine.Resources
    Register_ZorvaEngine_Resources_FindObjectsOfTypeAll();
    // Load and LoadAll are two entries, and GetBuiltinResource below is a third way to reach a
    // resource with a call of its own.
    Register_ZorvaEngine_Resources_Load();
    Register_ZorvaEngine_Resources_LoadAll();
    Register_ZorvaEngine_Resources_GetBuiltinResource();
    Register_ZorvaEngine_Resources_UnloadUnusedAssets();
    // ZorvaEngine.Rigidbody
    RegisterRigidbodyInternalCalls();
    // ZorvaEngine.Joint, ZorvaEngine.HingeJoint
    RegisterJointInternalCalls();
    // ZorvaEngine.SceneManagement.Scene
    Register_ZorvaEngine_SceneManagement_Scene_IsValidInternal();
    Register_ZorvaEngine_SceneManagement_Scene_GetNameInternal();
    Register_ZorvaEngine_SceneManagement_Scene_GetIsLoadedInternal();
    Register_ZorvaEngine_SceneManagement_Scene_GetBuildIndexInternal();
    Register_ZorvaEngine_SceneManagement_Scene_GetRootCountInternal();
    Register_ZorvaEngine_SceneManagement_Scene_GetRootGameObjectsInternal();
    // ZorvaEngine.SceneManagement.SceneManager
    Register_ZorvaEngine_SceneManagement_SceneManager_get_sceneCount();
    // sceneCount and sceneCountInBuildSettings are two properties with a getter each; the longer
    // name is not a variant of the same call.
    Register_ZorvaEngine_SceneManagement_SceneManager_get_sceneCountInBuildSettings();
    Register_ZorvaEngine_SceneManagement_SceneManager_GetActiveScene_Injected();
    Register_ZorvaEngine_SceneManagement_SceneManager_SetActiveScene_Injected();
    Register_ZorvaEngine_SceneManagement_SceneManager_GetSceneByName_Injected();
    Register_ZorvaEngine_SceneManagement_SceneManager_GetSceneAt_Injected();
    // Loading ends in _Injected and unloading on the next line does not, although both share the
    // stem NameIndexInternal. Loading also has Async in its name, which unloading lacks.
    Register_ZorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal_Injected();
    Register_ZorvaEngine_SceneManagement_SceneManager_UnloadSceneNameIndexInternal();
    // ZorvaEngine.Screen
    Register_ZorvaEngine_Screen_get_width();
    Register_ZorvaEngine_Screen_get_height();
    Register_ZorvaEngine_Screen_get_dpi();
    Register_ZorvaEngine_Screen_GetScreenOrientation();
    Register_ZorvaEngine_Screen_set_sleepTimeout();
    Register_ZorvaEngine_Screen_get_currentResolution_Injected();
    Register_ZorvaEngine_Screen_get_fullScreen();
    Register_ZorvaEngine_Screen_get_safeArea_Injected();
    // Resolution takes three differently named entries: get_currentResolution_Injected reads the
    // current one, get_resolutions the list, and this method writes. There is no set_ accessor for
    // it.
    Register_ZorvaEngine_Screen_SetResolution();
    Register_ZorvaEngine_Screen_get_resolutions();
    // ZorvaEngine.ScriptableObject
    Register_ZorvaEngine_ScriptableObject_CreateScriptableObject();
    // Two creation calls exist side by side; this one has the longer name and is the one that
    // works from a type.
    Register_ZorvaEngine_ScriptableObject_CreateScriptableObjectInstanceFromType();
    // ZorvaEngine.Shader
    Register_ZorvaEngine_Shader_Find();
    Register_ZorvaEngine_Shader_PropertyToID();
    // ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetAuthenticated();
    // Three name styles mix in this class: plain, as in LoadFriends; Internal_ with an underscore,
    // as here; and Internal without one, as in InternalLoadScores. Each has to be copied exactly.
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetIsUnderage();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetUserImage();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_InternalLoadAchievementDescriptions();
    // InternalLoadAchievements and InternalLoadAchievementDescriptions are separate entries with
    // nearly the same name; the plural s comes before the end in one and is absent in the other.
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_InternalLoadAchievements();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_InternalReportProgress();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_InternalReportScore();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_InternalLoadScores();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ResetAllAchievements();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowDefaultAchievementBanner();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowSpecificLeaderboardUI();
    // ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_GcLeaderboard_LoadScores();
    // The class name stands twice, for a reason other than in Analytics above: no namespace is
    // called GcLeaderboard. The second one opens the method part, so this is class GcLeaderboard
    // with method GcLeaderboard_Loading.
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_GcLeaderboard_Loading();
    Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_GcLeaderboard_Dispose();
    // ZorvaEngine.SortingLayer
    Register_ZorvaEngine_SortingLayer_GetLayerValueFromID();
    // ZorvaEngine.Sprite
    RegisterSpriteInternalCalls();
    // ZorvaEngine.SpriteMask
    Register_ZorvaEngine_SpriteMask_get_sprite();
    Register_ZorvaEngine_SpriteMask_set_sprite();
    // ZorvaEngine.SpriteRenderer
    Register_ZorvaEngine_SpriteRenderer_get_sprite();
    Register_ZorvaEngine_SpriteRenderer_set_sprite();
    // size and maskInteraction are registered as setters alone, while sprite and color have both
    // accessors. The calls of Sprite itself are behind a group function above.
    Register_ZorvaEngine_SpriteRenderer_set_size_Injected();
    Register_ZorvaEngine_SpriteRenderer_get_color_Injected();
    Register_ZorvaEngine_SpriteRenderer_set_color_Injected();
    Register_ZorvaEngine_SpriteRenderer_set_maskInteraction();
    // ZorvaEngine.SystemInfo
    Register_ZorvaEngine_SystemInfo_GetOperatingSystem();
    // Calls in this block are plain methods that begin with Get, Supports or Is; none is a get_
    // accessor. An entry written in the accessor style would not fit the names around it.
    Register_ZorvaEngine_SystemInfo_GetOperatingSystemFamily();
    Register_ZorvaEngine_SystemInfo_GetPhysicalMemoryMB();
    Register_ZorvaEngine_SystemInfo_GetDeviceUniqueIdentifier();
    Register_ZorvaEngine_SystemInfo_GetDeviceName();
    Register_ZorvaEngine_SystemInfo_GetDeviceModel();
    Register_ZorvaEngine_SystemInfo_GetDeviceType();
    Register_ZorvaEngine_SystemInfo_GetGraphicsMemorySize();
    Register_ZorvaEngine_SystemInfo_GetGraphicsDeviceName();
    Register_ZorvaEngine_SystemInfo_GetCopyTextureSupport();
    Register_ZorvaEngine_SystemInfo_SupportsTextureFormatNative();
    Register_ZorvaEngine_SystemInfo_GetMaxTextureSize();
    // IsFormatSupported and SupportsTextureFormatNative, two lines up, are separate entries in
    // spite of their similar names.
    Register_ZorvaEngine_SystemInfo_IsFormatSupported();
    Register_ZorvaEngine_SystemInfo_GetGraphicsFormat();
    // ZorvaEngine.ImageConversion
    ScriptingApi::AddInternalCall<ImageConversion_LoadImage_Function>("ZorvaEngine.ImageConversion::LoadImage",
                                                                      &ImageConversion_CUSTOM_LoadImage);
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
    // A row copied from another must change in three places: the function type, the script text
    // and the native pointer. If the text alone were changed to get_text, the type and pointer of
    // get_bytes would still agree with each other, so the row would compile and bind the wrong
    // function.
    ScriptingApi::AddInternalCall<TextAsset_get_text_Function>("ZorvaEngine.TextAsset::get_text",
                                                               &TextAsset_CUSTOM_get_text);
    // ZorvaEngine.TextCore.LowLevel.FontEngine
    TextCore::RegisterFontEngineInternalCalls();
    // The immediate-mode GUI module
    RegisterIMGUIInternalCalls();
    // ZorvaEngine.TextGenerator
    RegisterTextGeneratorInternalCalls();
    // ZorvaEngine.TextMesh
    RegisterTextMeshInternalCalls();
    // ZorvaEngine.Texture
    Register_ZorvaEngine_Texture_GetDataWidth();
    Register_ZorvaEngine_Texture_GetDataHeight();
    // Six texture classes register an isReadable getter of their own: Texture here, Texture2D and
    // Texture3D below, and Cubemap, CubemapArray and Texture2DArray far above. A change to what it
    // answers has to be considered for each.
    Register_ZorvaEngine_Texture_get_isReadable();
    Register_ZorvaEngine_Texture_get_wrapMode();
    Register_ZorvaEngine_Texture_set_wrapMode();
    Register_ZorvaEngine_Texture_set_filterMode();
    Register_ZorvaEngine_Texture_get_filterMode();
    Register_ZorvaEngine_Texture_get_anisoLevel();
    Register_ZorvaEngine_Texture_set_anisoLevel();
    // mipMapBias is a setter alone, while wrapMode, filterMode and anisoLevel have both accessors.
    // For filterMode the setter comes first.
    Register_ZorvaEngine_Texture_set_mipMapBias();
    Register_ZorvaEngine_Texture_get_texelSize_Injected();
    // ZorvaEngine.Texture2D
    Register_ZorvaEngine_Texture2D_get_format();
    Register_ZorvaEngine_Texture2D_get_whiteTexture();
    Register_ZorvaEngine_Texture2D_Internal_CreateImpl();
    Register_ZorvaEngine_Texture2D_get_isReadable();
    Register_ZorvaEngine_Texture2D_ApplyImpl();
    // Resizing has two entries, this one and ResizeWithFormatImpl three lines on, told apart by
    // whether the name mentions a format.
    Register_ZorvaEngine_Texture2D_ResizeImpl();
    Register_ZorvaEngine_Texture2D_SetPixelImpl_Injected();
    Register_ZorvaEngine_Texture2D_GetPixelBilinearImpl_Injected();
    Register_ZorvaEngine_Texture2D_ResizeWithFormatImpl();
    // One letter separates SetPixelsImpl from SetPixelImpl_Injected above. The reading side is
    // spelt differently again: GetPixels has no Impl, and GetPixelBilinearImpl_Injected has both
    // endings.
    Register_ZorvaEngine_Texture2D_SetPixelsImpl();
    Register_ZorvaEngine_Texture2D_GetRawTextureData();
    Register_ZorvaEngine_Texture2D_GetPixels();
    Register_ZorvaEngine_Texture2D_PackTextures();
    // ZorvaEngine.Texture3D
    Register_ZorvaEngine_Texture3D_Internal_CreateImpl();
    Register_ZorvaEngine_Texture3D_get_isReadable();
    // ZorvaEngine.Tilemaps.Tilemap
    Register_ZorvaEngine_Tilemaps_Tilemap_RefreshTile_Injected();
    // ZorvaEngine.Time
    Register_ZorvaEngine_Time_get_time();
    Register_ZorvaEngine_Time_get_deltaTime();
    Register_ZorvaEngine_Time_get_unscaledTime();
    Register_ZorvaEngine_Time_get_unscaledDeltaTime();
    Register_ZorvaEngine_Time_get_smoothDeltaTime();
    Register_ZorvaEngine_Time_get_timeScale();
    // timeScale is the one property of this class with a setter; the other values of Time are
    // registered for reading alone.
    Register_ZorvaEngine_Time_set_timeScale();
    Register_ZorvaEngine_Time_get_realtimeSinceStartup();
    Register_ZorvaEngine_Time_get_frameCount();
    // ZorvaEngine.TouchScreenKeyboard
    Register_ZorvaEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper();
    Register_ZorvaEngine_TouchScreenKeyboard_Internal_Destroy();
    Register_ZorvaEngine_TouchScreenKeyboard_get_text();
    Register_ZorvaEngine_TouchScreenKeyboard_set_text();
    // hideInput and characterLimit are setters alone, status is a getter alone, and text and
    // active have both. The selection uses GetSelection and SetSelection in place of accessors.
    Register_ZorvaEngine_TouchScreenKeyboard_set_hideInput();
    Register_ZorvaEngine_TouchScreenKeyboard_get_active();
    Register_ZorvaEngine_TouchScreenKeyboard_set_active();
    Register_ZorvaEngine_TouchScreenKeyboard_get_status();
    Register_ZorvaEngine_TouchScreenKeyboard_set_characterLimit();
    Register_ZorvaEngine_TouchScreenKeyboard_GetSelection();
    Register_ZorvaEngine_TouchScreenKeyboard_SetSelection();
    // ZorvaEngine.Transform
    Register_ZorvaEngine_Transform_get_position_Injected();
    // Position, rotation and scale follow as five pairs, world and local for the first two and
    // local for the scale. World scale appears further down as lossyScale, which has a getter
    // alone.
    Register_ZorvaEngine_Transform_set_position_Injected();
    Register_ZorvaEngine_Transform_get_localPosition_Injected();
    Register_ZorvaEngine_Transform_set_localPosition_Injected();
    Register_ZorvaEngine_Transform_get_rotation_Injected();
    Register_ZorvaEngine_Transform_set_rotation_Injected();
    Register_ZorvaEngine_Transform_get_localRotation_Injected();
    Register_ZorvaEngine_Transform_set_localRotation_Injected();
    Register_ZorvaEngine_Transform_get_localScale_Injected();
    Register_ZorvaEngine_Transform_set_localScale_Injected();
    Register_ZorvaEngine_Transform_GetParent();
    Register_ZorvaEngine_Transform_SetParent();
    Register_ZorvaEngine_Transform_get_worldToLocalMatrix_Injected();
    Register_ZorvaEngine_Transform_get_localToWorldMatrix_Injected();
    // A single call for both values, registered in addition to the separate position and rotation
    // setters above and not in place of them.
    Register_ZorvaEngine_Transform_SetPositionAndRotation_Injected();
    Register_ZorvaEngine_Transform_RotateAroundInternal_Injected();
    // Directions and points each have a forward and an inverse call, four entries in all. The
    // inverse is marked by the prefix and not by an ending.
    Register_ZorvaEngine_Transform_TransformDirection_Injected();
    Register_ZorvaEngine_Transform_InverseTransformDirection_Injected();
    Register_ZorvaEngine_Transform_TransformPoint_Injected();
    Register_ZorvaEngine_Transform_InverseTransformPoint_Injected();
    Register_ZorvaEngine_Transform_GetRoot();
    Register_ZorvaEngine_Transform_get_childCount();
    Register_ZorvaEngine_Transform_SetAsFirstSibling();
    Register_ZorvaEngine_Transform_SetAsLastSibling();
    Register_ZorvaEngine_Transform_SetSiblingIndex();
    // The sibling index is written by SetSiblingIndex, SetAsFirstSibling and SetAsLastSibling but
    // read by this one call.
    Register_ZorvaEngine_Transform_GetSiblingIndex();
    Register_ZorvaEngine_Transform_FindRelativeTransformWithPath();
    Register_ZorvaEngine_Transform_get_lossyScale_Injected();
    Register_ZorvaEngine_Transform_IsChildOf();
    Register_ZorvaEngine_Transform_get_hasChanged();
    Register_ZorvaEngine_Transform_set_hasChanged();
    // childCount stands well above this line, though a script that walks the children by index
    // needs both entries.
    Register_ZorvaEngine_Transform_GetChild();
    // ZorvaEngine.TrailRenderer
    Register_ZorvaEngine_TrailRenderer_get_time();
    Register_ZorvaEngine_TrailRenderer_set_time();
    Register_ZorvaEngine_TrailRenderer_get_startWidth();
    Register_ZorvaEngine_TrailRenderer_set_startWidth();
    Register_ZorvaEngine_TrailRenderer_get_endWidth();
    Register_ZorvaEngine_TrailRenderer_set_endWidth();
    // emitting is a setter alone; time, startWidth and endWidth above have both accessors.
    Register_ZorvaEngine_TrailRenderer_set_emitting();
    // ZorvaEngine.UIElements.UIR.Utility
    Register_ZorvaEngine_UIElements_UIR_Utility_FreeBuffer();
    // ZorvaEngine.UISystemProfilerApi
    RegisterUISystemProfilerApiInternalCalls();
    // ZorvaEngine.UnhandledExceptionHandler
    Register_ZorvaEngine_UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler();
    // ZorvaEngine.XR.XRSettings
    Register_ZorvaEngine_XR_XRSettings_get_enabled();
    // ZorvaEngine.Yoga.Native
    Register_ZorvaEngine_Yoga_Native_YGNodeFreeInternal();
    // ZorvaEngine.ZorvaLogWriter
    Register_ZorvaEngine_ZorvaLogWriter_WriteStringToZorvaLogImpl();
    // ZorvaEngineInternal.Input.NativeInputSystem
    ScriptingApi::AddInternalCall<NativeInputSystem_set_hasDeviceDiscoveredCallback_Function>(
        "ZorvaEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback",
        &NativeInputSystem_CUSTOM_set_hasDeviceDiscoveredCallback);
    // NativeInputSystem is used in both directions. The two rows here let script code call native
    // functions; the four methods in the input module's table, such as ShouldRunUpdate, are called
    // from native code instead. ShouldUpdateFallback is therefore not another name for
    // ShouldRunUpdate, and this function does not install those four invokers: that belongs to
    // RegisterInputScriptCalls, which is not called here.
    ScriptingApi::AddInternalCall<NativeInputSystem_ShouldUpdateFallback_Function>(
        "ZorvaEngineInternal.Input.NativeInputSystem::ShouldUpdateFallback",
        &NativeInputSystem_CUSTOM_ShouldUpdateFallback);
}
