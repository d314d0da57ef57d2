#pragma once
// The class proxies of the feature modules, in their six registration groups: assembly, namespace and name of
// the class each resolves, and the proxy's name. The core module's proxies (CoreScriptingClassProxyList.h)
// stand in group 5 between the audio and the analytics modules. The nested Particle is looked up in the
// empty namespace under its own name; the generic XR classes under their name, a grave accent and arity.
//
// X(assembly, nameSpace, className, proxyName)

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP1(X) \
    X("ZorvaEngine.AIModule.dll", "ZorvaEngine.AI", "NavMesh", "::Scripting::ZorvaEngine::AI::NavMeshProxy") \
    X("ZorvaEngine.AIModule.dll", "ZorvaEngine.AI", "NavMeshBuildSource", "::Scripting::ZorvaEngine::AI::NavMeshBuildSourceProxy") \
    X("ZorvaEngine.AIModule.dll", "ZorvaEngine.AI", "NavMeshTriangulation", "::Scripting::ZorvaEngine::AI::NavMeshTriangulationProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "Event", "::Scripting::ZorvaEngine::EventProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUI", "::Scripting::ZorvaEngine::GUIProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUIContent", "::Scripting::ZorvaEngine::GUIContentProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUILayoutEntry", "::Scripting::ZorvaEngine::GUILayoutEntryProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUILayoutGroup", "::Scripting::ZorvaEngine::GUILayoutGroupProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUIScrollGroup", "::Scripting::ZorvaEngine::GUIScrollGroupProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUISkin", "::Scripting::ZorvaEngine::GUISkinProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUIStyle", "::Scripting::ZorvaEngine::GUIStyleProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUITargetAttribute", "::Scripting::ZorvaEngine::GUITargetAttributeProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "GUIUtility", "::Scripting::ZorvaEngine::GUIUtilityProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "ScrollViewState", "::Scripting::ZorvaEngine::ScrollViewStateProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "SliderState", "::Scripting::ZorvaEngine::SliderStateProxy") \
    X("ZorvaEngine.IMGUIModule.dll", "ZorvaEngine", "TextEditor", "::Scripting::ZorvaEngine::TextEditorProxy") \
    X("ZorvaEngine.InputModule.dll", "ZorvaEngineInternal.Input", "NativeInputSystem", "::Scripting::ZorvaEngineInternal::Input::NativeInputSystemProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "Collider", "::Scripting::ZorvaEngine::ColliderProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "BoxCollider", "::Scripting::ZorvaEngine::BoxColliderProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "CapsuleCollider", "::Scripting::ZorvaEngine::CapsuleColliderProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "Collision", "::Scripting::ZorvaEngine::CollisionProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "ContactPoint", "::Scripting::ZorvaEngine::ContactPointProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "ControllerColliderHit", "::Scripting::ZorvaEngine::ControllerColliderHitProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "MeshCollider", "::Scripting::ZorvaEngine::MeshColliderProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "Physics", "::Scripting::ZorvaEngine::PhysicsProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "RaycastHit", "::Scripting::ZorvaEngine::RaycastHitProxy") \
    X("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "SphereCollider", "::Scripting::ZorvaEngine::SphereColliderProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXEventAttribute", "::Scripting::ZorvaEngine::Experimental::VFX::VFXEventAttributeProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXExpressionNoise", "::Scripting::ZorvaEngine::Experimental::VFX::VFXExpressionNoiseProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXExpressionValues", "::Scripting::ZorvaEngine::Experimental::VFX::VFXExpressionValuesProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXManager", "::Scripting::ZorvaEngine::Experimental::VFX::VFXManagerProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXSpawnerCallbacks", "::Scripting::ZorvaEngine::Experimental::VFX::VFXSpawnerCallbacksProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VFXSpawnerState", "::Scripting::ZorvaEngine::Experimental::VFX::VFXSpawnerStateProxy") \
    X("ZorvaEngine.VFXModule.dll", "ZorvaEngine.Experimental.VFX", "VisualEffectAsset", "::Scripting::ZorvaEngine::Experimental::VFX::VisualEffectAssetProxy")

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP2(X) \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimationEvent", "::Scripting::ZorvaEngine::AnimationEventProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AimConstraint", "::Scripting::ZorvaEngine::Animations::AimConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationClipPlayable", "::Scripting::ZorvaEngine::Animations::AnimationClipPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationLayerMixerPlayable", "::Scripting::ZorvaEngine::Animations::AnimationLayerMixerPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationMixerPlayable", "::Scripting::ZorvaEngine::Animations::AnimationMixerPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationMotionXToDeltaPlayable", "::Scripting::ZorvaEngine::Animations::AnimationMotionXToDeltaPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationOffsetPlayable", "::Scripting::ZorvaEngine::Animations::AnimationOffsetPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationPlayableOutput", "::Scripting::ZorvaEngine::Animations::AnimationPlayableOutputProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationPosePlayable", "::Scripting::ZorvaEngine::Animations::AnimationPosePlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimationRemoveScalePlayable", "::Scripting::ZorvaEngine::Animations::AnimationRemoveScalePlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "AnimatorControllerPlayable", "::Scripting::ZorvaEngine::Animations::AnimatorControllerPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "ConstraintSource", "::Scripting::ZorvaEngine::Animations::ConstraintSourceProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "LookAtConstraint", "::Scripting::ZorvaEngine::Animations::LookAtConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "ParentConstraint", "::Scripting::ZorvaEngine::Animations::ParentConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "PositionConstraint", "::Scripting::ZorvaEngine::Animations::PositionConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "RotationConstraint", "::Scripting::ZorvaEngine::Animations::RotationConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Animations", "ScaleConstraint", "::Scripting::ZorvaEngine::Animations::ScaleConstraintProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimationState", "::Scripting::ZorvaEngine::AnimationStateProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "Animator", "::Scripting::ZorvaEngine::AnimatorProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimatorClipInfo", "::Scripting::ZorvaEngine::AnimatorClipInfoProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimatorControllerParameter", "::Scripting::ZorvaEngine::AnimatorControllerParameterProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "RuntimeAnimatorController", "::Scripting::ZorvaEngine::RuntimeAnimatorControllerProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimatorOverrideController", "::Scripting::ZorvaEngine::AnimatorOverrideControllerProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimatorStateInfo", "::Scripting::ZorvaEngine::AnimatorStateInfoProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AnimatorTransitionInfo", "::Scripting::ZorvaEngine::AnimatorTransitionInfoProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "Avatar", "::Scripting::ZorvaEngine::AvatarProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "AvatarMask", "::Scripting::ZorvaEngine::AvatarMaskProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Experimental.Animations", "AnimationHumanStream", "::Scripting::ZorvaEngine::Experimental::Animations::AnimationHumanStreamProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Experimental.Animations", "AnimationScriptPlayable", "::Scripting::ZorvaEngine::Experimental::Animations::AnimationScriptPlayableProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine.Experimental.Animations", "AnimationStream", "::Scripting::ZorvaEngine::Experimental::Animations::AnimationStreamProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "HumanBone", "::Scripting::ZorvaEngine::HumanBoneProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "SharedBetweenAnimatorsAttribute", "::Scripting::ZorvaEngine::SharedBetweenAnimatorsAttributeProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "SkeletonBone", "::Scripting::ZorvaEngine::SkeletonBoneProxy") \
    X("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "StateMachineBehaviour", "::Scripting::ZorvaEngine::StateMachineBehaviourProxy") \
    X("ZorvaEngine.ARModule.dll", "ZorvaEngine.XR.Tango", "PoseData", "::Scripting::ZorvaEngine::XR::Tango::PoseDataProxy")

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP3(X) \
    X("ZorvaEngine.ClothModule.dll", "ZorvaEngine", "ClothSkinningCoefficient", "::Scripting::ZorvaEngine::ClothSkinningCoefficientProxy") \
    X("ZorvaEngine.ClothModule.dll", "ZorvaEngine", "ClothSphereColliderPair", "::Scripting::ZorvaEngine::ClothSphereColliderPairProxy") \
    X("ZorvaEngine.ZorvaWebRequestModule.dll", "ZorvaEngine.Networking", "CertificateHandler", "::Scripting::ZorvaEngine::Networking::CertificateHandlerProxy") \
    X("ZorvaEngine.ZorvaWebRequestModule.dll", "ZorvaEngine.Networking", "DownloadHandler", "::Scripting::ZorvaEngine::Networking::DownloadHandlerProxy") \
    X("ZorvaEngine.ZorvaWebRequestModule.dll", "ZorvaEngine.Networking", "ZorvaWebRequestAsyncOperation", "::Scripting::ZorvaEngine::Networking::ZorvaWebRequestAsyncOperationProxy") \
    X("ZorvaEngine.ZorvaWebRequestModule.dll", "ZorvaEngineInternal", "WebRequestUtils", "::Scripting::ZorvaEngineInternal::WebRequestUtilsProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Experimental.Video", "VideoClipPlayable", "::Scripting::ZorvaEngine::Experimental::Video::VideoClipPlayableProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "Video3DLayout", "::Scripting::ZorvaEngine::Video::Video3DLayoutProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoAspectRatio", "::Scripting::ZorvaEngine::Video::VideoAspectRatioProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoAudioOutputMode", "::Scripting::ZorvaEngine::Video::VideoAudioOutputModeProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoClip", "::Scripting::ZorvaEngine::Video::VideoClipProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoPlayer", "::Scripting::ZorvaEngine::Video::VideoPlayerProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoRenderMode", "::Scripting::ZorvaEngine::Video::VideoRenderModeProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoSource", "::Scripting::ZorvaEngine::Video::VideoSourceProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoTimeReference", "::Scripting::ZorvaEngine::Video::VideoTimeReferenceProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngine.Video", "VideoTimeSource", "::Scripting::ZorvaEngine::Video::VideoTimeSourceProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngineInternal.Video", "VideoError", "::Scripting::ZorvaEngineInternal::Video::VideoErrorProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngineInternal.Video", "VideoPixelFormat", "::Scripting::ZorvaEngineInternal::Video::VideoPixelFormatProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngineInternal.Video", "VideoPlayback", "::Scripting::ZorvaEngineInternal::Video::VideoPlaybackProxy") \
    X("ZorvaEngine.VideoModule.dll", "ZorvaEngineInternal.Video", "VideoPlaybackMgr", "::Scripting::ZorvaEngineInternal::Video::VideoPlaybackMgrProxy")

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP4(X) \
    X("ZorvaEngine.AccessibilityModule.dll", "ZorvaEngine.Accessibility", "VisionUtility", "::Scripting::ZorvaEngine::Accessibility::VisionUtilityProxy") \
    X("ZorvaEngine.AssetBundleModule.dll", "ZorvaEngine", "AssetBundleCreateRequest", "::Scripting::ZorvaEngine::AssetBundleCreateRequestProxy") \
    X("ZorvaEngine.AssetBundleModule.dll", "ZorvaEngine", "AssetBundleRecompressOperation", "::Scripting::ZorvaEngine::AssetBundleRecompressOperationProxy") \
    X("ZorvaEngine.AssetBundleModule.dll", "ZorvaEngine", "AssetBundleRequest", "::Scripting::ZorvaEngine::AssetBundleRequestProxy") \
    X("ZorvaEngine.AssetBundleModule.dll", "ZorvaEngine", "BuildCompression", "::Scripting::ZorvaEngine::BuildCompressionProxy") \
    X("ZorvaEngine.GameCenterModule.dll", "ZorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "::Scripting::ZorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy") \
    X("ZorvaEngine.GameCenterModule.dll", "ZorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData", "::Scripting::ZorvaEngine::SocialPlatforms::GameCenter::GcAchievementDataProxy") \
    X("ZorvaEngine.GameCenterModule.dll", "ZorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", "::Scripting::ZorvaEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionDataProxy") \
    X("ZorvaEngine.GameCenterModule.dll", "ZorvaEngine.SocialPlatforms.GameCenter", "GcScoreData", "::Scripting::ZorvaEngine::SocialPlatforms::GameCenter::GcScoreDataProxy") \
    X("ZorvaEngine.GameCenterModule.dll", "ZorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData", "::Scripting::ZorvaEngine::SocialPlatforms::GameCenter::GcUserProfileDataProxy") \
    X("ZorvaEngine.GridModule.dll", "ZorvaEngine", "GridLayout", "::Scripting::ZorvaEngine::GridLayoutProxy") \
    X("ZorvaEngine.ParticleSystemModule.dll", "ZorvaEngine", "ParticleCollisionEvent", "::Scripting::ZorvaEngine::ParticleCollisionEventProxy") \
    X("ZorvaEngine.ParticleSystemModule.dll", "ZorvaEngine", "ParticleSystem", "::Scripting::ZorvaEngine::ParticleSystemProxy") \
    X("ZorvaEngine.ParticleSystemModule.dll", "", "Particle", "::Scripting::ZorvaEngine::ParticleSystem::ParticleProxy") \
    X("ZorvaEngine.ParticleSystemModule.dll", "ZorvaEngine", "ParticleSystemRenderer", "::Scripting::ZorvaEngine::ParticleSystemRendererProxy") \
    X("ZorvaEngine.ParticleSystemModule.dll", "ZorvaEngine", "ParticleSystemVertexStream", "::Scripting::ZorvaEngine::ParticleSystemVertexStreamProxy") \
    X("ZorvaEngine.TilemapModule.dll", "ZorvaEngine.Tilemaps", "ITilemap", "::Scripting::ZorvaEngine::Tilemaps::ITilemapProxy") \
    X("ZorvaEngine.TilemapModule.dll", "ZorvaEngine.Tilemaps", "TileBase", "::Scripting::ZorvaEngine::Tilemaps::TileBaseProxy") \
    X("ZorvaEngine.TilemapModule.dll", "ZorvaEngine.Tilemaps", "Tile", "::Scripting::ZorvaEngine::Tilemaps::TileProxy") \
    X("ZorvaEngine.TilemapModule.dll", "ZorvaEngine.Tilemaps", "TileAnimationData", "::Scripting::ZorvaEngine::Tilemaps::TileAnimationDataProxy") \
    X("ZorvaEngine.TilemapModule.dll", "ZorvaEngine.Tilemaps", "TileData", "::Scripting::ZorvaEngine::Tilemaps::TileDataProxy") \
    X("ZorvaEngine.UIModule.dll", "ZorvaEngine", "Canvas", "::Scripting::ZorvaEngine::CanvasProxy")

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP5_BEFORE_CORE(X) \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine.Audio", "AudioClipPlayable", "::Scripting::ZorvaEngine::Audio::AudioClipPlayableProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine.Audio", "AudioMixerPlayable", "::Scripting::ZorvaEngine::Audio::AudioMixerPlayableProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine.Audio", "AudioPlayableOutput", "::Scripting::ZorvaEngine::Audio::AudioPlayableOutputProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine", "AudioClip", "::Scripting::ZorvaEngine::AudioClipProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine", "AudioSettings", "::Scripting::ZorvaEngine::AudioSettingsProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine.Experimental.Audio", "AudioSampleProvider", "::Scripting::ZorvaEngine::Experimental::Audio::AudioSampleProviderProxy") \
    X("ZorvaEngine.AudioModule.dll", "ZorvaEngine", "WebCamDevice", "::Scripting::ZorvaEngine::WebCamDeviceProxy")
#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP5_AFTER_CORE(X) \
    X("ZorvaEngine.ZorvaAnalyticsModule.dll", "ZorvaEngine.Analytics", "AnalyticsSessionInfo", "::Scripting::ZorvaEngine::Analytics::AnalyticsSessionInfoProxy") \
    X("ZorvaEngine.ZorvaAnalyticsModule.dll", "ZorvaEngine.Analytics", "AnalyticsSessionState", "::Scripting::ZorvaEngine::Analytics::AnalyticsSessionStateProxy") \
    X("ZorvaEngine.ZorvaAnalyticsModule.dll", "ZorvaEngine.Analytics", "ContinuousEvent", "::Scripting::ZorvaEngine::Analytics::ContinuousEventProxy") \
    X("ZorvaEngine.ZorvaAnalyticsModule.dll", "ZorvaEngine", "RemoteConfigSettings", "::Scripting::ZorvaEngine::RemoteConfigSettingsProxy") \
    X("ZorvaEngine.ZorvaAnalyticsModule.dll", "ZorvaEngine", "RemoteSettings", "::Scripting::ZorvaEngine::RemoteSettingsProxy") \
    X("ZorvaEngine.VRModule.dll", "ZorvaEngine.XR", "XRDevice", "::Scripting::ZorvaEngine::XR::XRDeviceProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "IntegratedSubsystem", "::Scripting::ZorvaEngine::Experimental::IntegratedSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "IntegratedSubsystem`1", "::Scripting::ZorvaEngine::Experimental::IntegratedSubsystem_1Proxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "IntegratedSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::IntegratedSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "IntegratedSubsystemDescriptor`1", "::Scripting::ZorvaEngine::Experimental::IntegratedSubsystemDescriptor_1Proxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "Internal_SubsystemDescriptors", "::Scripting::ZorvaEngine::Experimental::Internal_SubsystemDescriptorsProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "Internal_SubsystemInstances", "::Scripting::ZorvaEngine::Experimental::Internal_SubsystemInstancesProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental", "SubsystemManager", "::Scripting::ZorvaEngine::Experimental::SubsystemManagerProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "BoundedPlane", "::Scripting::ZorvaEngine::Experimental::XR::BoundedPlaneProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "MeshChangeState", "::Scripting::ZorvaEngine::Experimental::XR::MeshChangeStateProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "MeshGenerationResult", "::Scripting::ZorvaEngine::Experimental::XR::MeshGenerationResultProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "MeshGenerationStatus", "::Scripting::ZorvaEngine::Experimental::XR::MeshGenerationStatusProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "MeshInfo", "::Scripting::ZorvaEngine::Experimental::XR::MeshInfoProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "MeshVertexAttributes", "::Scripting::ZorvaEngine::Experimental::XR::MeshVertexAttributesProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "PlaneAlignment", "::Scripting::ZorvaEngine::Experimental::XR::PlaneAlignmentProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "ReferencePoint", "::Scripting::ZorvaEngine::Experimental::XR::ReferencePointProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "TrackableId", "::Scripting::ZorvaEngine::Experimental::XR::TrackableIdProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "TrackableType", "::Scripting::ZorvaEngine::Experimental::XR::TrackableTypeProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "TrackingState", "::Scripting::ZorvaEngine::Experimental::XR::TrackingStateProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRCameraSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRCameraSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRCameraSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRCameraSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRDepthSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRDepthSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRDepthSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRDepthSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRDisplaySubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRDisplaySubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRDisplaySubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRDisplaySubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRExampleSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRExampleSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRExampleSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRExampleSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRInputSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRInputSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRInputSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRInputSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRMeshSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRMeshSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRMeshSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRMeshSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRPlaneSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRPlaneSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRPlaneSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRPlaneSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRRaycastHit", "::Scripting::ZorvaEngine::Experimental::XR::XRRaycastHitProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRRaycastSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRRaycastSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRRaycastSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRRaycastSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRReferencePointSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRReferencePointSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRReferencePointSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRReferencePointSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRSessionSubsystem", "::Scripting::ZorvaEngine::Experimental::XR::XRSessionSubsystemProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR", "XRSessionSubsystemDescriptor", "::Scripting::ZorvaEngine::Experimental::XR::XRSessionSubsystemDescriptorProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "Bone", "::Scripting::ZorvaEngine::XR::BoneProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "Eyes", "::Scripting::ZorvaEngine::XR::EyesProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "Hand", "::Scripting::ZorvaEngine::XR::HandProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "InputDevice", "::Scripting::ZorvaEngine::XR::InputDeviceProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "InputDevices", "::Scripting::ZorvaEngine::XR::InputDevicesProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "InputFeatureUsage", "::Scripting::ZorvaEngine::XR::InputFeatureUsageProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "InputTracking", "::Scripting::ZorvaEngine::XR::InputTrackingProxy") \
    X("ZorvaEngine.XRModule.dll", "ZorvaEngine.XR", "XRNodeState", "::Scripting::ZorvaEngine::XR::XRNodeStateProxy")

#define ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP6(X) \
    X("ZorvaEngine.DirectorModule.dll", "ZorvaEngine.Playables", "PlayableDirector", "::Scripting::ZorvaEngine::Playables::PlayableDirectorProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "Collider2D", "::Scripting::ZorvaEngine::Collider2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "Collision2D", "::Scripting::ZorvaEngine::Collision2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "ContactFilter2D", "::Scripting::ZorvaEngine::ContactFilter2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "ContactPoint2D", "::Scripting::ZorvaEngine::ContactPoint2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "Physics2D", "::Scripting::ZorvaEngine::Physics2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "PhysicsJobOptions2D", "::Scripting::ZorvaEngine::PhysicsJobOptions2DProxy") \
    X("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "RaycastHit2D", "::Scripting::ZorvaEngine::RaycastHit2DProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "DetailPrototype", "::Scripting::ZorvaEngine::DetailPrototypeProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine.Experimental.TerrainAPI", "TerrainCallbacks", "::Scripting::ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacksProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine.Experimental.TerrainAPI", "TerrainUtility", "::Scripting::ZorvaEngine::Experimental::TerrainAPI::TerrainUtilityProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "PatchExtents", "::Scripting::ZorvaEngine::PatchExtentsProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "SplatPrototype", "::Scripting::ZorvaEngine::SplatPrototypeProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "Terrain", "::Scripting::ZorvaEngine::TerrainProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "TerrainData", "::Scripting::ZorvaEngine::TerrainDataProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "TerrainLayer", "::Scripting::ZorvaEngine::TerrainLayerProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "TreeInstance", "::Scripting::ZorvaEngine::TreeInstanceProxy") \
    X("ZorvaEngine.TerrainModule.dll", "ZorvaEngine", "TreePrototype", "::Scripting::ZorvaEngine::TreePrototypeProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "CharacterInfo", "::Scripting::ZorvaEngine::CharacterInfoProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "Font", "::Scripting::ZorvaEngine::FontProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "TextGenerator", "::Scripting::ZorvaEngine::TextGeneratorProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "UICharInfo", "::Scripting::ZorvaEngine::UICharInfoProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "UILineInfo", "::Scripting::ZorvaEngine::UILineInfoProxy") \
    X("ZorvaEngine.TextRenderingModule.dll", "ZorvaEngine", "UIVertex", "::Scripting::ZorvaEngine::UIVertexProxy")
