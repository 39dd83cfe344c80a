// A one-line text entry bound to a character buffer of the caller: while the pointer
// is over it (or it is forced hovered) it takes typed printable characters up to its
// length limit and Backspace, mirrors its text into the buffer and blinks a cursor.
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/MenuItem.h"

class MenuTextField : public MenuItem {
public:
    // The text starts as the buffer's contents. The buffer must hold the longer of
    // maxLength and those contents, plus the terminator.
    MenuTextField(float x, float y, float z, std::string caption, std::string hint, char* target,
                  int maxLength);

    void tick(double time, double dt) override;
    // The text and the cursor together centred on the item.
    void drawValue(float x, float y, float z) override;
    // Runs after each typed character other than Backspace; empty.
    virtual void onCharacter();

    // The characters typing may add.
    static const std::string& defaultAcceptedCharacters();

    std::string acceptedCharacters;
    std::string text;
    int32_t maxLength = 0;
    char* target = nullptr; // the caller's
    bool bCursorVisible = false;
};
