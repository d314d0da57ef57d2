# A GI inspection texture over a screen quad, its texels at the quad's texture coordinates.
shader Hidden/GIDebug/TextureUV
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
pass
zwrite 0
ztest 8
cull 0
variant GIDebugTextureUV.glsl
