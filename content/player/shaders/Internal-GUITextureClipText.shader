# Text of the immediate-mode GUI: atlas coverage, cut at the GUI clip rect through the clip texture.
shader Hidden/Internal-GUITextureClipText
common ZorvaCommon.glsl
property _MainTex texture white 2
property _GUIClipTexture texture white 2
property _Color color 1 1 1 1
subshader
tag Queue Overlay
pass
src 5
dst 10
zwrite 0
ztest 8
cull 0
variant GUITextureClipText.glsl
