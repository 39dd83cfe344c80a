// The program's log file: rewritten at every start, four header lines, then one
// line per event stamped with the milliseconds since the line before.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/RuntimeClass.h"
#include "engine/core/Util.h"

class DiskFileStream;

class Logger {
    QEL_DECLARE_ROOT_CLASS(Logger)
public:
    Logger();
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // One line: "+ms\t" (or a tab alone for the first line and within the same
    // millisecond), the formatted text in UTF-8, CR LF.
    void log(const char* fmt, ...) QEL_PRINTF(2, 3);
    // Closes the log and copies it over the crash log.
    void closeAndKeepCrashLog();

    std::string logPath;
    DiskFileStream* stream = nullptr; // null when the file could not be opened: no log
    uint32_t lastTime = 0;
    // The characters of the current language's glyph codes (Japanese, Korean), which
    // the text table hands over when its language is chosen; empty for the others.
    std::span<const char32_t> glyphCharacters;

private:
    void writeText(const std::string& text);
};

// The game's three-character product code ("TQZ") that the file names are built from.
std::string getGameCode();

// Game code + ".log" in the data folder (the program folder on a smart drive).
std::string logFilePath();
// "crash." + game code + ".log" / ".jpg" in the data folder.
std::string crashLogPath();
std::string crashScreenshotPath();
