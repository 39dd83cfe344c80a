/*
 * Lays out a modal box and reports which button closed it. The texts, position and answer pointer
 * must be set before setup, which measures the text, sizes the panel and appends all parts as
 * children; makeYesNo does this in one call. From then on each tick polls the buttons, and a click
 * writes its number through the pointer and ends the box. The answer variable belongs to the
 * caller, who must detach it with forgetAnswer if it goes before the box does.
 */
#include "game/menus/ContextMessageBox.h"

#include <algorithm>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Sound.h"
#include "game/app/Global.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/TextLabel.h"
#include "game/menus/TextLine.h"
#include "game/objects/EffectSupport.h"
#include "language/Language.h"

namespace {

constexpr UColor kWhite = 0xFFFFFFFF;

int32_t fieldWidth() {
    return theQel->graphics ? theQel->graphics->fovWidth : 800;
}

TextLabel* plainLabel(const D3DXVECTOR3& at, const std::string& text, FontQuad* font, UColor colour) {
    auto* label = new TextLabel(at.x, at.y, at.z, text, font, colour);
    label->bDropShadow = false;
    return label;
}

} // namespace

ContextMessageBox::ContextMessageBox() : caption1(theQel->language->text(TEXT_OK)) {
    bDeleteWhenDone = true;
}

ContextMessageBox::~ContextMessageBox() = default;

ContextMessageBox* ContextMessageBox::makeYesNo(const std::string& title, const std::string& text,
                                                int32_t* answer) {
    const Language& language = *theQel->language;
    auto* box = new ContextMessageBox;
    box->title = title;
    box->text = text;
    box->caption1 = language.text(TEXT_YES);
    box->caption2 = language.text(TEXT_NO);
    box->answer = answer;
    box->setup();
    return box;
}

// Meant to run once per box: it appends new children without removing earlier ones.
void ContextMessageBox::setup() {
    // The -1 stays in place if the box closes without a button, so the caller can tell that from
    // both answers.
    if (answer)
        *answer = -1;

    FontQuad* medium = theGlobal->fontMedium;
    FontQuad* large = theGlobal->fontLarge;
    const TextLine block(text, medium, int32_t(float(fieldWidth()) * 0.75f));

    // With a line height of 20 the spacing is 25. Two text lines without a title and two buttons
    // give h = 50 + 75 = 125 and w of at least 330, so the panel measures at least 430 by 225 with
    // its margins.
    int32_t h = 0;
    int32_t w = 192;
    const auto spacing = int32_t(float(medium->lineHeight) * 1.25f);
    if (!title.empty()) {
        w = std::max(w, large->measureText(title).width);
        h = large->lineHeight + spacing;
    }
    w = std::max(w, block.width);
    h += int32_t(block.count()) * spacing;
    const int buttons = int(!caption1.empty()) + int(!caption2.empty());
    if (buttons > 0) {
        h += spacing + 50;
        w = std::max(w, 330);
    }
    // With two buttons a stray key must not close the box, because there is a real choice to make.
    if (buttons <= 1)
        bAnyKeyCloses = true;
    // Keeps the panel at least as wide as it is high.
    w = std::max(w, h);

    append(newDialogPanel(position, std::string(), float(w + 100), float(h + 100)));

    // From here y walks down from the upper edge of the content by the same steps that were added
    // to h, so the two calculations must be changed together.
    int32_t y = h / 2;
    if (!title.empty()) {
        append(plainLabel(position + D3DXVECTOR3(0, float(y), 0), title, large, kWhite));
        y -= large->lineHeight + spacing;
    }
    for (const TextLine* line = block.firstLine(); line; line = TextLine::nextLine(line)) {
        int32_t x = -(line->width / 2);
        for (const TextLineElement* run = line->firstRun(); run; run = TextLine::nextRun(run)) {
            const UColor colour = run->color == TextLineElement::kUnsetColor ? kWhite : run->color;
            TextLabel* label =
                plainLabel(position + D3DXVECTOR3(float(x), float(y), 0), run->text, medium, colour);
            label->alignFlags = 3; // starting at x
            append(label);
            x += run->width;
        }
        y -= spacing;
    }

    if (buttons == 0)
        return;
    y -= spacing;
    auto makeButton = [&](float x, const std::string& caption) {
        auto* button =
            new MenuButton(position.x + x, position.y + float(y - 25), position.z, caption, std::string());
        button->setWidth(kButtonWidth);
        append(button);
        return button;
    };
    // Two buttons 160 wide at -85 and 85 leave a gap of 10 and span exactly the 330 reserved
    // above; a single button goes in the middle.
    if (!caption1.empty())
        button1 = makeButton(buttons == 2 ? -85.0f : 0.0f, caption1);
    if (!caption2.empty())
        button2 = makeButton(85.0f, caption2);
}

void ContextMessageBox::onEnter(bool first) {
    if (first)
        findSound("pop")->play();
}

void ContextMessageBox::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    // A button is null when its caption was empty, hence the test before each poll.
    if (button1 && button1->consumeClick()) {
        if (answer)
            *answer = 0;
        bDone = true;
    }
    if (button2 && button2->consumeClick()) {
        if (answer)
            *answer = 1;
        bDone = true;
    }
}

// The panel covers only part of the field, so the screen below is drawn anew in each frame.
// Without a parent or a previous screen, only the box is drawn.
void ContextMessageBox::renderContents() {
    // The box stands over the screen that opened it.
    if (parent && prev)
        static_cast<Context*>(prev)->renderFrame();
    Context::renderContents();
}

void ContextMessageBox::forgetAnswer(const int32_t* variable) {
    ContextManager* stack = theGlobal ? theGlobal->contextManager : nullptr;
    if (!stack || !variable)
        return;
    // Walks the whole stack, as more than one box may point to the variable. A box found stays
    // open, and its buttons then just close it.
    for (BasicLink* screen = stack->firstChild; screen; screen = screen->next)
        // Checked cast: a screen being torn down is no longer a Context.
        if (auto* box = dynamic_cast<ContextMessageBox*>(screen);
            box && box->answer == variable)
            box->answer = nullptr;
}
