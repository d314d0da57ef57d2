# A terrain's lightmap coordinates laid out as positions over the GI inspection overlay, in one flat colour.
shader Hidden/GIDebug/UV1sAsPositions
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
pass
zwrite 0
ztest 8
cull 0
variant GIDebugUV1sAsPositions.glsl
