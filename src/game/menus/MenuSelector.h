// Menu items that step an integer of the caller between a minimum and a maximum with
// arrows at the ends of the frame, showing the value in its middle: as a number, as
// the text of a language key, as a country (which also goes into the settings record),
// or as a row of volume bars (applying the settings on every click).
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/MenuItem.h"

class MenuSelector : public MenuItem {
public:
    // The caption left of the frame.
    MenuSelector(float x, float y, float z, std::string caption, std::string hint, int32_t* value,
                 int32_t minimum, int32_t maximum, int32_t step);

    // On a press over the enabled item: the arrow under the pointer steps the value,
    // which is clamped (no wrap-around), and the item is clicked.
    void tick(double time, double dt) override;
    // The arrows, while hovered, in each direction the value can still move.
    void render() override;
    // The number.
    void drawValue(float x, float y, float z) override;

    // The value as drawn by the selector family, centred on the item.
    void drawValueText(const std::string& text);

    static constexpr float kArrowInset = 24.0f; // arrow hit point from the frame's end
    static constexpr float kArrowRadius = 26.0f;
    static constexpr float kArrowGlyphInset = 15.0f;

    int32_t* value = nullptr; // the caller's
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
};

// Shows the text of key firstKey + value.
class MenuChoiceSelector : public MenuSelector {
public:
    MenuChoiceSelector(float x, float y, float z, std::string caption, std::string hint, int32_t* value,
                       int32_t minimum, int32_t maximum, int32_t firstKey);
    void drawValue(float x, float y, float z) override;

    int32_t firstKey = 0;
};

// Steps through the countries in the order of their codes (0 is none); a typed letter
// jumps to the next country whose code begins with it. While clicked, the country goes
// into the settings record (code and globe direction).
class MenuCountrySelector : public MenuSelector {
public:
    static constexpr int32_t kCountryCount = 241;

    struct Country {
        const char* code;
        float latitude;  // degrees, north positive
        float longitude; // degrees, east positive
    };
    // By country number; row n's name is the text of key COUNTRYNONE + n.
    static const Country kCountries[kCountryCount];
    // Positions of the selector: country numbers sorted by code, 0 first.
    static int32_t countryOrder[kCountryCount];

    // 0 to 240, width 512; rebuilds the country order.
    MenuCountrySelector(float x, float y, float z, std::string caption, std::string hint, int32_t* value);

    void tick(double time, double dt) override;
    // "%s (%s)": the code and the country's name.
    void drawValue(float x, float y, float z) override;

    // Sorts the countries by code (selection sort; entry 0 stays).
    static void buildCountryOrder();
    // The country at a position of the order; 0 outside it.
    static int32_t countryAt(int32_t position);
};

// Shows the value as bars and applies the settings on every click.
class MenuVolumeSelector : public MenuSelector {
public:
    MenuVolumeSelector(float x, float y, float z, std::string caption, std::string hint, int32_t* value,
                       int32_t minimum, int32_t maximum);
    void drawValue(float x, float y, float z) override;
    void onClick() override;
};
