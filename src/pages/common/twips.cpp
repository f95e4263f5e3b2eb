#include "pages/common/twips.h"

namespace pages {

QRect pixelRect(const TwipsRect &rect)
{
    // Edges are converted, not sizes, so that boxes that touch on the page touch on the screen.
    const int left = pixels(rect.left);
    const int top = pixels(rect.top);
    return QRect(left, top, pixels(rect.right()) - left, pixels(rect.bottom()) - top);
}

} // namespace pages
