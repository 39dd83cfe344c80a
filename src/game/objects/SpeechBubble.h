// The bubble the ship and the cutscene characters speak through: word-wrapped lines
// in a stretchable frame, shown for a time. Not replicated.
#pragma once

#include <string>
#include <vector>

#include "engine/media/Renderable.h"

class FontQuad;
class FramedPanel;

class SpeechBubble : public Renderable {
public:
    // Frame 0 (variant 0) or 1 of "gui-game-speechBubble" as the frame, empty text.
    explicit SpeechBubble(int variant);
    ~SpeechBubble() override;

    // timeLeft counts down; at 0 with bDieWhenDone the bubble is dead.
    void tick(double time, double dt) override;
    // Only while timeLeft is positive: the frame's shadow, the frame, the lines.
    void render() override;

    // Lays the text out in lines ("|" cuts lines, else words wrap at a third of the
    // view's width) and sizes the frame. A duration that is not positive gives
    // max(2.5, 0.1 x bytes) seconds; an empty text hides the bubble.
    void setText(const std::string& text, double duration);

    bool bDieWhenDone = true;
    int variant;
    std::vector<std::string> lines;
    FontQuad* font; // Global's fontSmall; none before the fonts are loaded
    double timeLeft = 0;
    // The bubble's skin, owned.
    FramedPanel* panel = nullptr;
};
