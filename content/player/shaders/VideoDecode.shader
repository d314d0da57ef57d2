# Video frames into RGBA: planar YUV 4:2:0 (luma _MainTex, Cb _SecondTex, Cr _ThirdTex, one byte per texel in
# alpha) with or without an alpha picture beside the colour, a top-down RGBA image with or without its alpha
# beside the colour, and semi-planar YUV (luma _MainTex, CbCr _SecondTex). BT.601 limited range, as the CPU
# conversion of software frames.
shader Hidden/VideoDecode
common ZorvaCommon.glsl
common VideoDecodeCommon.glsl
property _MainTex texture black 2
property _SecondTex texture black 2
property _ThirdTex texture black 2
subshader
pass YCbCr_TO_RGB1
zwrite 0
ztest 8
cull 0
variant VideoDecode-YCbCr.glsl
pass YCbCrA_TO_RGBAFull
zwrite 0
ztest 8
cull 0
variant VideoDecode-YCbCrAFull.glsl
pass YCbCrA_TO_RGBA
zwrite 0
ztest 8
cull 0
variant VideoDecode-YCbCrA.glsl
pass Flip_RGBA_To_RGBA
zwrite 0
ztest 8
cull 0
variant VideoDecode-FlipRGBA.glsl
pass Flip_RGBASplit_To_RGBA
zwrite 0
ztest 8
cull 0
variant VideoDecode-FlipRGBASplit.glsl
pass Flip_SemiPlanarYCbCr_To_RGB1
zwrite 0
ztest 8
cull 0
variant VideoDecode-FlipSemiPlanar.glsl
pass Flip_SemiPlanarYCbCrA_To_RGBA
zwrite 0
ztest 8
cull 0
variant VideoDecode-FlipSemiPlanarA.glsl
