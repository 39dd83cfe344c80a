/*
 * Each tick turns a press over one of two arrow points into a step of an integer owned by the
 * caller, clamps it, stores it and only then runs the click hook, so a derived hook already finds
 * the new value in place. The derived selectors differ mainly in how they draw that integer. The
 * country selector treats it as a position in a sorted table shared by all its instances, and
 * translates it to a country number before reading country data.
 */
#include "game/menus/MenuSelector.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "engine/media/Vector.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/NumericHelpers.h"
#include "language/Language.h"

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
// Bar i stands at -84 + 7 * i, so 25 bars run from -84 to 84 and are exactly centred; fewer bars
// leave the right side empty.
constexpr float kBarStart = -84.0f;
constexpr float kBarSpacing = 7.0f;
// A value far out of range (a damaged record) must not draw forever.
constexpr int32_t kMostBars = 256;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

MenuSelector::MenuSelector(float x, float y, float z, std::string caption, std::string hint, int32_t* value,
                           int32_t minimum, int32_t maximum, int32_t step)
    : MenuItem(x, y, z, std::move(caption), std::move(hint)), value(value), minimum(minimum),
      maximum(maximum), step(step) {
    captionLocation = CAPTION_LEFT;
}

void MenuSelector::tick(double time, double dt) {
    MenuItem::tick(time, dt);
    if (!isPressedOver())
        return;
    // The arrow points are found in the item's local space and then transformed, so hits follow
    // the item when it is moved. On an unscaled frame of width 512 they lie 232 units either side
    // of the centre.
    const float w = normalFrame()->width;
    D3DXVECTOR3 leftArrow;
    D3DXVECTOR3 rightArrow;
    local2world(leftArrow, D3DXVECTOR3(kArrowInset - w / 2, 0, 0));
    local2world(rightArrow, D3DXVECTOR3(w / 2 - kArrowInset, 0, 0));
    // Without a current context the item's own position stands in for the pointer, so the distance
    // tests still have a point to work on.
    const D3DXVECTOR3 pointer = theQel->currentContext ? theQel->currentContext->pointerPosition : position;
    // Wide arithmetic: a damaged value plus a step must not overflow before the clamp.
    int64_t v = *value;
    if (isWithinDistance(pointer, leftArrow, kArrowRadius))
        v -= step;
    // The two tests are independent. Unscaled, the circles stay apart on frames wider than 100;
    // where they overlap, one press subtracts and adds the step, leaving the value as it was.
    if (isWithinDistance(pointer, rightArrow, kArrowRadius))
        v += step;
    // A step that overshoots lands on the limit: with range 0 to 10 and step 3, 9 becomes 12 and
    // is stored as 10. The next step down then gives 7, so values need not stay on multiples of
    // the step.
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    *value = int32_t(v);
    // Runs for a press between the arrows or at a limit too, even though the value has not
    // changed. It must follow the store, because the volume selector applies the settings from
    // here.
    onClick();
}

void MenuSelector::render() {
    MenuItem::render();
    if (bDisabled || bHidden || hoverFraction <= 0 || !font)
        return;
    // The arrows fade in with the hover: the fraction replaces the highlight colour's own alpha,
    // so 0.5 gives 127 whatever alpha that colour had.
    const auto alpha = uint32_t(lerpClamped(0, 255, float(hoverFraction)));
    const UColor colour = (highlightColor.argb & 0x00FFFFFF) | (alpha << 24);
    const float reach = normalFrame()->width / 2 - kArrowGlyphInset;
    if (*value > minimum)
        font->drawTextAt(position.x - reach, position.y, position.z, colour, 0x02 | FONT_ALIGN_VCENTER,
                         "\x07");
    if (*value < maximum)
        font->drawTextAt(position.x + reach, position.y, position.z, colour,
                         FONT_ALIGN_RIGHT | FONT_ALIGN_VCENTER, "\x08");
}

void MenuSelector::drawValueText(const std::string& text) {
    drawTextAt(font, position, textColor, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, text, bDropShadow);
}

// The coordinates passed in are ignored; drawValueText centres the text on the item's position.
void MenuSelector::drawValue(float, float, float) {
    drawValueText(format("%d", int(*value)));
}

MenuChoiceSelector::MenuChoiceSelector(float x, float y, float z, std::string caption, std::string hint,
                                       int32_t* value, int32_t minimum, int32_t maximum, int32_t firstKey)
    : MenuSelector(x, y, z, std::move(caption), std::move(hint), value, minimum, maximum, 1),
      firstKey(firstKey) {}

void MenuChoiceSelector::drawValue(float, float, float) {
    // A key outside the table (a damaged value) shows as the empty text.
    const int64_t key = int64_t(firstKey) + *value;
    const bool inTable = key >= 0 && key < Language::STRING_MAX;
    drawValueText(inTable ? theQel->language->text(int32_t(key)) : "");
}

// The bound integer is a position in countryOrder, not a country number; countryAt converts it,
// and code that reads the integer elsewhere needs the same conversion.
MenuCountrySelector::MenuCountrySelector(float x, float y, float z, std::string caption, std::string hint,
                                         int32_t* value)
    : MenuSelector(x, y, z, std::move(caption), std::move(hint), value, 0, kCountryCount - 1, 1) {
    setWidth(512);
    buildCountryOrder();
}

void MenuCountrySelector::buildCountryOrder() {
    // Restarting from the identity order makes the sort independent of what an earlier instance
    // left in the shared table.
    for (int32_t i = 0; i < kCountryCount; ++i)
        countryOrder[i] = i;
    // Sorting starts at 1 so that the entry for no country keeps position 0. It stops one short of
    // the end, since the last entry left is already in place.
    for (int32_t p = 1; p < kCountryCount - 1; ++p) {
        int32_t best = p;
        for (int32_t q = p + 1; q < kCountryCount; ++q) {
            if (std::strcmp(kCountries[countryOrder[q]].code, kCountries[countryOrder[best]].code) < 0)
                best = q;
        }
        std::swap(countryOrder[p], countryOrder[best]);
    }
}

int32_t MenuCountrySelector::countryAt(int32_t position) {
    return position >= 0 && position < kCountryCount ? countryOrder[position] : 0;
}

void MenuCountrySelector::tick(double time, double dt) {
    MenuSelector::tick(time, dt);
    const QelInput& input = *theQel->input;
    const char c = input.keyToAscii(input.getPressedKey());
    if (bHovered && c != 0) {
        // A value outside the table starts the search from position 0, which keeps the modulo and
        // the table index in range.
        const int32_t current = *value >= 0 && *value < kCountryCount ? *value : 0;
        // The search begins one past the current position and wraps, so repeating a letter cycles
        // through its countries. If no other code matches, the loop ends back at the current
        // position and the value stays.
        for (int32_t p = (current + 1) % kCountryCount; p != current; p = (p + 1) % kCountryCount) {
            // Only the code's letter is lowered, so the typed character has to arrive in lower
            // case to match.
            if (lowerAscii(kCountries[countryOrder[p]].code[0]) == c) {
                *value = p;
                break;
            }
        }
        // Set for a letter without a match as well, so the block below rewrites the settings
        // record in this same tick.
        bClicked = true;
    }
    if (bClicked && theGlobal && theGlobal->settings) {
        GameSettings& settings = *theGlobal->settings;
        const Country& country = kCountries[countryAt(*value)];
        settings.countryCode[0] = country.code[0];
        settings.countryCode[1] = country.code[1];
        // The table holds degrees while the conversion is given radians; the record keeps the
        // resulting direction rather than the two angles.
        const D3DXVECTOR3 direction =
            longitudeLatitudeToDirection(country.longitude * kDegrees, country.latitude * kDegrees);
        settings.location[0] = direction.x;
        settings.location[1] = direction.y;
        settings.location[2] = direction.z;
    }
}

void MenuCountrySelector::drawValue(float, float, float) {
    const int32_t country = countryAt(*value);
    // The name key is offset by the country number, not by the selector position, because the
    // language texts follow the unsorted table.
    drawValueText(
        format("%s (%s)", kCountries[country].code, theQel->language->text(TEXT_COUNTRYNONE + country)));
}

MenuVolumeSelector::MenuVolumeSelector(float x, float y, float z, std::string caption, std::string hint,
                                       int32_t* value, int32_t minimum, int32_t maximum)
    : MenuSelector(x, y, z, std::move(caption), std::move(hint), value, minimum, maximum, 1) {}

void MenuVolumeSelector::drawValue(float, float, float) {
    // A negative value gives a negative bar count, and the loop then draws nothing.
    const int32_t bars = std::min(*value, kMostBars);
    for (int32_t i = 0; i < bars; ++i)
        drawTextAtLocal(font, D3DXVECTOR3(kBarStart + kBarSpacing * float(i), 0, 0), textColor,
                        FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, "|", bDropShadow, false);
}

void MenuVolumeSelector::onClick() {
    MenuSelector::onClick();
    // Heard at once.
    theGlobal->applySettings();
}
