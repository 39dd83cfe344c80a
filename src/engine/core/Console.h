// The engine's in-game command line: a text overlay at the bottom of the screen,
// opened and closed with Left Shift + grave, that shows the latest lines the
// program printed and runs one-line debugging commands typed into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/core/Util.h"

class Console : public QelBase {
    QEL_DECLARE_CLASS(Console)
public:
    Console();
    ~Console() override;

    // Toggle, line editing and scrolling from this frame's keys.
    void tick(double time, double dt) override;
    // The input line and the history above it, while visible.
    void render() override;
    // Runs one typed line; subclasses may add commands.
    virtual void executeCommand(std::string line);

    // A formatted history line, also logged.
    void print(const char* format, ...) QEL_PRINTF(2, 3);
    // The same for text that comes from outside (names, chat): never a format.
    void printText(const std::string& text);

    // The history keeps the newest lines only: peers can print without end.
    static constexpr size_t kHistoryLimit = 1000;

    std::deque<std::string> lines; // oldest first
    int32_t viewIndex = -1;        // newest line shown; -1 while there is none
    std::string inputLine;
    bool visible = false;
    int32_t maxLines = 40; // the history shows maxLines + 1 lines

private:
    // The commands that can end the program or lift release mode need the debug
    // access code to have been configured at start.
    bool debugAccess = false;
};
