# Screen-space textured quads of the splash screen and the immediate-mode GUI.
shader Hidden/Internal-GUITexture
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
tag Queue Overlay
pass
src 5
dst 10
zwrite 0
ztest 8
cull 0
variant GUITexture.glsl
