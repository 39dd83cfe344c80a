// The one-line chat entry of a network game at the bottom of the screen: Enter (on
// release) sends the typed line as the local player's chat message, Escape cancels.
// The game's root object owns, ticks and draws it; it is never on the screen stack.
#pragma once

#include "engine/core/Context.h"

class ContextChat : public Context {
public:
    static constexpr int kMessageSize = 256;
    static constexpr int kMaxLength = 25;
    static constexpr int kKeyEscape = 1;
    static constexpr int kKeyEnter = 28;

    ContextChat();
    ~ContextChat() override;

    // The text field, then Enter or Escape released this frame.
    void tickContents(double time, double dt) override;

    // The typed line, written by the text field.
    char message[kMessageSize] = {};
};
