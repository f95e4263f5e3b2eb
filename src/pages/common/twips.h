#pragma once

#include <QRect>

// Positions and sizes of the screens are designed in twips; 15 twips are one pixel.
namespace pages {

constexpr int twipsPerPixel = 15;

// Twips to pixels, to the nearest pixel (halves away from zero).
constexpr int pixels(int twips)
{
    return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel
                      : -((-twips + twipsPerPixel / 2) / twipsPerPixel);
}

// A rectangle in twips: left, top, width, height.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

QRect pixelRect(const TwipsRect &rect);

// The printed page behind an editor: 1000 x 1415 pixels, 15000 x 21225 twips.
constexpr int pageWidthTwips = 15000;
constexpr int pageHeightTwips = 21225;

} // namespace pages
