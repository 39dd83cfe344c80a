/*
 * Turns a text into lines, sizes a frame around them and draws both for a limited time. setText
 * does all the layout work and sets timeLeft, tick counts that down, and render only reads the
 * results. timeLeft is the single switch for visibility: at 0 or below nothing is drawn, and the
 * bubble may also mark itself dead.
 */
#include "game/objects/SpeechBubble.h"

#include <algorithm>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/app/Global.h"
#include "game/menus/FramedPanel.h"

namespace {

constexpr double kMinDuration = 2.5;
constexpr double kSecondsPerByte = 0.1;
constexpr float kMargin = 20;
constexpr float kMinSide = 40;

// Any variant other than 0 uses the second frame, so the texture must hold at least two skins for
// those.
Quad* bubbleFrame(int variant) {
    QelBase* resource = theQel->resourceManager->find("gui-game-speechBubble");
    QEL_ASSERT(resource->getClass()->isA(Texture::staticClass()));
    Texture* texture = static_cast<Texture*>(resource);
    const size_t frame = variant == 0 ? 0 : 1;
    QEL_ASSERT(frame < texture->skins.size());
    return static_cast<Quad*>(texture->skins[frame]);
}

} // namespace

SpeechBubble::SpeechBubble(int variant)
    : variant(variant), font(theGlobal ? theGlobal->fontSmall : nullptr) {
    panel = new FramedPanel(bubbleFrame(variant));
    panel->setBorders(25, 15, 15, 25); // left, top, bottom, right
    setSkin(panel);
    bOwnsSkin = true;
    setText("", 0);
}

SpeechBubble::~SpeechBubble() = default;

void SpeechBubble::tick(double time, double dt) {
    QelBase::tick(time, dt);
    timeLeft -= dt;
    // An empty text leaves timeLeft at 0, so with bDieWhenDone set the next tick ends the bubble.
    if (timeLeft <= 0 && bDieWhenDone) bDead = true;
}

void SpeechBubble::setText(const std::string& newText, double duration) {
    // The old lines and frame stay in place here; render skips them because timeLeft is 0.
    if (newText.empty()) {
        timeLeft = 0;
        return;
    }
    // By default 40 bytes stay for 4 seconds, while 10 bytes get the minimum of 2.5. Bytes are
    // counted, including any "|", not displayed characters.
    timeLeft = duration > 0 ? duration : std::max(kMinDuration, kSecondsPerByte * double(newText.size()));

    lines.clear();
    // The extra space gives the last word an end that the wrapping search can find.
    std::string text = newText + " ";
    int widest = 0;
    // Before the fonts are loaded every text measures 0.
    const auto width = [&](const std::string& t) { return font ? font->measureText(t).width : 0; };
    const auto addLine = [&](std::string line) {
        widest = std::max(widest, width(line));
        lines.push_back(std::move(line));
    };

    if (text.find('|') != std::string::npos) {
        // The closing bar lets the loop emit the last piece like the others: "a|b" becomes "a|b |"
        // and yields "a" and "b ".
        text += "|";
        size_t start = 0;
        for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
            addLine(text.substr(start, bar - start));
            start = bar + 1;
        }
    } else {
        const int maxWidth = theQel->graphics->fovWidth / 3;
        while (!text.empty()) {
            // The longest prefix ending before a space that fits; the first word alone
            // when even it does not.
            size_t cut = std::string::npos;
            // Starting at 1 passes over a leading space, so a cut is never 0. If five characters
            // fit, "go on now " is cut at 5, since the space at 9 is too far; the next pass takes
            // "now".
            for (size_t space = text.find(' ', 1); space != std::string::npos; space = text.find(' ', space + 1)) {
                if (cut != std::string::npos && width(text.substr(0, space)) > maxWidth) break;
                cut = space;
            }
            if (cut == std::string::npos) {
                // Only a leading space is left: the whole rest but the appended space.
                addLine(text.substr(0, text.size() - 1));
                break;
            }
            addLine(text.substr(0, cut));
            // The space at the cut goes too, so the next line starts with its word.
            text.erase(0, cut + 1);
        }
    }

    const int lineHeight = font ? font->lineHeight : 0;
    const float frameWidth = std::max(kMinSide, float(widest) + kMargin);
    // Three lines with a line height of 15 need 3 x 16 + 20 = 68 units; short texts stay at the
    // minimum side of 40.
    const float frameHeight = std::max(kMinSide, float(lines.size()) * float(lineHeight + 1) + kMargin);
    panel->build(frameWidth, frameHeight);
    panel->setOrigin(1);
    invalidate();
}

void SpeechBubble::render() {
    if (timeLeft <= 0) return;
    if (theQel->graphics->bTextShadows) {
        // A temporary renderable borrows the panel, draws it 4 units lower in black at about a
        // quarter opacity, and must come before the frame that covers it.
        Renderable shadow;
        shadow.bSkipVisibility = true;
        shadow.setSkin(panel);
        shadow.setScale(scale.x, scale.y, scale.z);
        shadow.setPosition(position.x, position.y - 4, position.z);
        shadow.color = 0x40000000;
        shadow.render();
    }
    Renderable::render();
    if (!font) return;

    const int lineHeight = font->lineHeight;
    const float x = float(int(boundsCenter.x));
    // The block is centred and y falls with each line: three lines of height 16 start 21 above the
    // centre, then 5 above, then 11 below. Whole-number arithmetic keeps the text on whole units.
    float y = float(int(boundsCenter.y) + ((int(lines.size()) - 1) * lineHeight) / 2 + 5);
    for (const std::string& line : lines) {
        font->drawTextAt(x, y, 0, 0xFF80C0FF, 0x14, line);
        y -= float(lineHeight);
    }
}
