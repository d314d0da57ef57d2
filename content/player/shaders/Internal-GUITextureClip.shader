# Textured quads of the immediate-mode GUI, cut at the GUI clip rect through the clip texture.
shader Hidden/Internal-GUITextureClip
common ZorvaCommon.glsl
property _MainTex texture white 2
property _GUIClipTexture texture white 2
property _ManualTex2SRGB float 0
subshader
tag Queue Overlay
pass
src 5
dst 10
zwrite 0
ztest 8
cull 0
variant GUITextureClip.glsl
