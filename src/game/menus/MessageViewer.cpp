/*
 * Breaks each incoming message into rows by the current font and wrap width and queues them,
 * dropping the oldest rows first. Adding a message also restarts the fade clock, which tick turns
 * into one alpha factor shared by all rows at render. That factor starts at 0, so nothing is drawn
 * before the first tick.
 */
#include "game/menus/MessageViewer.h"

#include <algorithm>

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "game/app/Global.h"
#include "game/menus/TextLine.h"

namespace {

int32_t fieldWidth() {
    return theQel && theQel->graphics ? theQel->graphics->fovWidth : 800;
}

double engineClock() {
    return theQel ? theQel->timer.clock : 0.0;
}

UColor faded(UColor colour, float alphaFactor) {
    const auto alpha = uint8_t(float(colour.alpha()) * alphaFactor);
    return UColor((uint32_t(colour) & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}

} // namespace

MessageViewer::MessageViewer() : wrapWidth(fieldWidth() - 10) {
    setFont(theGlobal ? theGlobal->fontMedium : nullptr);
}

MessageViewer::~MessageViewer() = default;

void MessageViewer::setFont(FontQuad* newFont) {
    font = newFont;
    // Negated because y grows upwards here: adding the step moves down one row.
    lineStep = font ? -float(font->lineHeight) : 0.0f;
}

void MessageViewer::addMessage(const std::string& text) {
    QEL_LOG("> %s", text.c_str());
    // Without a font nothing can be measured, so the message is only logged, though it still
    // restarts the fade clock.
    if (font) {
        TextLine wrapped(text, font, wrapWidth);
        for (TextLine* line = wrapped.firstLine(); line; line = TextLine::nextLine(line))
            for (TextLineElement* run = line->firstRun(); run; run = TextLine::nextRun(run))
                entries.push_back(run->text);
    }
    while (entries.size() > maxLines)
        entries.pop_front();
    lastMessageTime = engineClock();
}

void MessageViewer::clear() {
    entries.clear();
}

void MessageViewer::tick(double time, double dt) {
    QelBase::tick(time, dt);
    if (fadeTime <= 0) {
        fadeFactor = 1.0f;
        return;
    }
    // The fade fills the last second before the end. With fadeTime 5 and a message at 10, the
    // factor is 1 until 14, 0.75 at 14.25 and 0 from 15.
    const float end = float(lastMessageTime + fadeTime);
    fadeFactor = 1.0f - std::clamp((float(engineClock()) - (end - 1.0f)) / 1.0f, 0.0f, 1.0f);
}

void MessageViewer::render() {
    if (bHidden || fadeFactor <= 0 || !font)
        return;
    float y = position.y;
    // Raises the first row so that the newest lands on position.y: three rows with a step of -20
    // start 40 higher.
    if (bBottomAnchored && !entries.empty())
        y -= float(entries.size() - 1) * lineStep;
    const UColor colour = faded(color, fadeFactor);
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool dim = bDimOlder && i + 1 < entries.size();
        font->drawTextAt(position.x, y, position.z, dim ? colour.scaleColourRGB(0.5f) : colour,
                         uint8_t(alignFlags), entries[i]);
        y += lineStep;
    }
}
