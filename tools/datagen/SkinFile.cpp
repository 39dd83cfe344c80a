/*
 * Numbers the sections from zero in frame order, with a blank line between two sections but none
 * after the last, so no frames give an empty text.
 */
#include "SkinFile.h"

#include "engine/core/Util.h"

namespace datagen {

std::string skinFileText(const std::vector<Frame>& frames) {
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (i > 0) text += "\n";
        text += format("[Skin %zu]\nleft=%d\ntop=%d\nwidth=%d\nheight=%d\n", i, f.left, f.top, f.width, f.height);
        if (f.adjustX != 0) text += format("origin_adjust_x=%d\n", f.adjustX);
        if (f.adjustY != 0) text += format("origin_adjust_y=%d\n", f.adjustY);
    }
    return text;
}

} // namespace datagen
