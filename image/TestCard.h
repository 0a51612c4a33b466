#pragma once

// A test card for demos and tests: colour bars across the top half, a grey
// ramp and a colour ramp below, a one-pixel grid every 32 pixels and a red
// corner mark at the top left, so that flips, channel swaps and scaling
// steps are easy to see.

#include <cstdint>
#include <vector>

// The card's pixel rows in the image layout (PixelLayout.h): blue, green,
// red; bottom-up, each row padded to RowStride(width).
std::vector<uint8_t> TestCardRows(int width, int height);
