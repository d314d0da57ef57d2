#pragma once
// PNG and JPEG bytes into the pixels of a 2D texture, and images written as PNG.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Texture2D;
class ImageReference;

// Decodes PNG or JPEG bytes into the texture and uploads it. Data that decodes as neither gives an 8 x 8 red
// question mark (and true); a DXT-compressed texture answers false and is not uploaded.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool markNonReadable);
// Encodes the image top row first as 8-bit RGB or RGBA PNG; false when the writer reported an error.
bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& buffer);
bool WriteImageToPNGFile(const ImageReference& image, const core::string& path);
// The replacement image's 8 rows of 8 RGB8 texels, bottom row first.
const uint8_t* GetReplacementImagePixels();
