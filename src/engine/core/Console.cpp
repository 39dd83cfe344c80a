/*
 * Runs a text console over the game: key presses edit one input line, Enter hands it to
 * executeCommand, and printed text goes to a bounded history that is also logged. The tick handles
 * the toggle first and ignores other keys while the console is hidden. viewIndex ties printing,
 * scrolling and drawing together: it names the lowest history line shown, and follows new output
 * only while it is on the newest line.
 */
#include "engine/core/Console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontGDI.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "qelplat/dinput.h"

QEL_IMPLEMENT_CLASS(Console)

namespace {

constexpr int kLineHeight = 10;
constexpr int kInputLineFromBottom = 12;
constexpr int kHistoryIndent = 8;

bool isDown(const uint8_t* states, int code) {
    // DirectInput sets the high bit of a key's state byte while the key is down.
    return (states[code] & 0x80) != 0;
}

// A command with a number: the keyword, then a number as "%d" would read it.
// Anything after the number is ignored; a number outside 32 bits does not match.
bool matchInt(const std::string& line, const char* keyword, int32_t& value) {
    // No separator is required: "debug 3" and "debug3" both give 3, since strtoll skips leading
    // blanks. "debugx" does not match, and value is then left unchanged.
    const size_t length = std::strlen(keyword);
    if (line.compare(0, length, keyword) != 0)
        return false;
    const char* start = line.c_str() + length;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// The same as "%lf" would read it.
bool matchDouble(const std::string& line, const char* keyword, double& value) {
    const size_t length = std::strlen(keyword);
    if (line.compare(0, length, keyword) != 0)
        return false;
    const char* start = line.c_str() + length;
    char* end = nullptr;
    // Infinities and NaN are accepted here, so the caller has to deal with values that are not
    // finite.
    const double parsed = std::strtod(start, &end);
    if (end == start)
        return false;
    value = parsed;
    return true;
}

} // namespace

// Taken once at construction, so switching release mode later with "rel" does not change what this
// console permits. Without an engine root it is false.
Console::Console() : debugAccess(theQel && !theQel->releaseMode) {
    QEL_LOG("Starting console...");
}

Console::~Console() = default;

void Console::tick(double, double) {
    QelInput* input = theQel->input;
    if (!input)
        return;
    const uint8_t* keys = input->keyState;
    const uint8_t* previous = input->previousKeyState;
    // Comparing with the previous frame toggles once per press, however long the key is held. The
    // return keeps the grave key itself from being typed into the line.
    if (isDown(keys, DIK_LSHIFT) && isDown(keys, DIK_GRAVE) && !isDown(previous, DIK_GRAVE)) {
        visible = !visible;
        return;
    }
    if (!visible)
        return;

    const char typed = input->keyToAscii(input->getPressedKey());
    // 13 is Enter, 8 is Backspace, and 0 adds nothing to the line.
    if (typed == 13) {
        executeCommand(inputLine); // by value: the command gets its own copy
        inputLine.clear();
    } else if (typed == 8) {
        if (!inputLine.empty())
            inputLine.pop_back();
    } else if (typed != 0) {
        inputLine += typed;
    }

    // This is -1 for an empty history, so neither key moves the view then. The scroll keys are not
    // compared with the previous frame, so holding one moves a line per tick.
    const int32_t last = static_cast<int32_t>(lines.size()) - 1;
    if (isDown(keys, DIK_PRIOR)) {
        if (viewIndex > 0)
            --viewIndex;
    } else if (isDown(keys, DIK_NEXT)) {
        if (viewIndex < last)
            ++viewIndex;
    }
}

void Console::render() {
    if (!visible)
        return;
    FontGDI* font = theQel->fontGDI;
    if (!font || !theQel->graphics)
        return;
    int y = theQel->graphics->screenHeight - kInputLineFromBottom;
    // The cursor blinks: on and off every eighth of a second.
    const bool cursorOn = static_cast<int64_t>(theQel->getGlobalClock() * 8.0) % 2 == 0;
    if (cursorOn)
        font->drawText(0, y, "> %s_", inputLine.c_str());
    else
        font->drawText(0, y, "> %s", inputLine.c_str());
    y -= kLineHeight;
    int32_t budget = maxLines;
    // Draws upwards from the newest line in view. The budget runs down to 0 inclusive, so a
    // maxLines of 40 shows up to 41 lines. The min keeps the index inside the history.
    for (int32_t i = std::min(viewIndex, static_cast<int32_t>(lines.size()) - 1); i >= 0 && budget >= 0;
         --i, --budget) {
        font->drawText(kHistoryIndent, y, "%s", lines[static_cast<size_t>(i)].c_str());
        y -= kLineHeight;
    }
}

void Console::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatString(format, args);
    va_end(args);
    printText(text);
}

void Console::printText(const std::string& text) {
    // Must be tested before the history changes. It also holds for an empty history, where both
    // sides are -1, so the view follows the first line printed.
    const bool atEnd = viewIndex == static_cast<int32_t>(lines.size()) - 1;
    bool dropped = false;
    if (lines.size() >= kHistoryLimit) {
        lines.pop_front();
        dropped = true;
    }
    // At the limit of 1000 the oldest line has just been dropped, so the size stays at 1000 and
    // the remaining lines have moved down one index: a view at 500 goes to 499.
    lines.push_back(text);
    // The text is passed as an argument, so percent signs in it are not read as a format.
    if (theQel && theQel->logger)
        theQel->logger->log("> %s", text.c_str());
    if (atEnd)
        viewIndex = static_cast<int32_t>(lines.size()) - 1;
    else if (dropped)
        viewIndex = std::max(viewIndex - 1, 0); // the same line stays in view while it exists
}

void Console::executeCommand(std::string line) {
    int32_t number = 0;
    double seconds = 0;
    if (line == "error" && debugAccess) {
        QEL_ERROR("Error requested.");
    } else if (matchInt(line, "debug", number)) {
        theQel->debugLevel = number;
    } else if (matchDouble(line, "fps", seconds)) {
        // Seconds per frame, held to the range the configured frame rate keeps.
        QelTimer& timer = theQel->timer;
        // A NaN would pass through clamp unchanged, so values that are not finite take the default
        // instead.
        timer.frameDuration = std::isfinite(seconds)
                                  ? std::clamp(seconds, Qel::kMinFrameDuration, Qel::kMaxFrameDuration)
                                  : Qel::kDefaultFrameDuration;
        // Both clocks get the same present time, leaving no interval between them when the new
        // duration takes effect.
        timer.clock = theQel->timeKeeper->getTime();
        timer.prevClock = timer.clock;
    } else if (matchInt(line, "fontcache", number)) {
        theQel->graphics->bEnableFontCache = number != 0;
    } else if (matchInt(line, "rel", number) && (number != 0 || debugAccess)) {
        theQel->releaseMode = number != 0;
    } else if (line == "crash" && debugAccess) {
        QEL_ERROR("Crash requested.");
    } else if (!line.empty()) {
        print("Unknown command: %s", line.c_str());
    }
}
