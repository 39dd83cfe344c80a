// A scrolling roll of text lines in two columns around the centre line, rising at
// 20 units a second on a plane the camera looks up at, so that the lines recede as
// they climb, fading in near the bottom and out near the top. Not stacked: its users
// (the intro, the About screen, the closing titles) keep it as a child.
#pragma once

#include <string>

#include "engine/core/Context.h"
#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

class ContextCredits : public Context {
public:
    // Delete-when-done, the camera below the plane looking up at its centre, an
    // empty roll as the only child.
    ContextCredits();
    ~ContextCredits() override;

    // The labels, then their rise, their fades and the end of those past the top.
    void tickContents(double time, double dt) override;

    // One line at nextY (with a grey copy behind it at detail 1 and above); both
    // texts empty give an empty line, an empty left text a centred right text.
    void addLine(std::string left, std::string right);
    // A large line with two deeper copies behind it, whatever the detail.
    void addTitle(std::string text);
    // The game's credits, in the current language.
    void fillCredits();

    // The labels of one line at depth z.
    void buildLine(const std::string& left, const std::string& right, float z, UColor colour);

    // The alpha of a label at height y in the band [bottom, top].
    static int alphaAt(float y, float top, float bottom);

    static constexpr float kLineSpacing = 1.15f;
    static constexpr float kFadeOut = 128.0f;
    static constexpr float kFadeInStart = 32.0f;
    static constexpr float kFadeInLength = 128.0f;
    static constexpr float kDeleteMargin = 64.0f;

    QelBase* roll = nullptr; // owned as a child: every label, in the order added
    D3DXVECTOR3 velocity{0, 20, 0};
    float nextY = 0;
};
