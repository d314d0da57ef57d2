// Included by the blits whose source is a texture array: their code reads slice _ArraySliceIndex of it.
#define BLIT_FROM_TEXTURE_ARRAY 1
