# Deferred reflections: pass 0 blends a probe's cube (the default reflection first) over the pixels inside its
# box into the reflections texture, weighted by the surface's specular colour; pass 1 adds that texture into
# the light buffer (encoded for LDR, as _SrcBlend and _DstBlend say).
shader Hidden/Internal-DeferredReflections
common ZorvaCommon.glsl
property _SrcBlend float 1
property _DstBlend float 0
subshader
pass
zwrite 0
src [_SrcBlend]
dst [_DstBlend]
variant DeferredReflection.glsl
pass
zwrite 0
ztest 8
cull 0
src [_SrcBlend]
dst [_DstBlend]
variant ReflectionsToEmissive.glsl
