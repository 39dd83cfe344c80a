// The layout every front-end screen shares: half the view plane's size (integer
// halves), the title at the top, and the buttons of the bottom row.
#pragma once

#include <cstdint>
#include <string>

class Context;
class MessageViewer;
class MenuButton;
class TextLabel;

int32_t halfFieldWidth();
int32_t halfFieldHeight();

// The title in fontLarge, white, centred at (0, H/2 - 50), appended to the screen.
TextLabel* addScreenTitle(Context& screen, const std::string& text);

// Where a bottom-row button stands: left (back, OK, cancel), centre or right (forward).
enum class BottomSlot { LEFT, CENTRE, RIGHT };
// A button 160 wide in that slot of the bottom row, appended to the screen.
template <class Button>
Button* addBottomButton(Context& screen, BottomSlot slot, const std::string& caption);

// A message viewer whose ten lines are centred on the screen, appended to it.
MessageViewer* addCentredViewer(Context& screen);
