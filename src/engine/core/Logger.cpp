#include "engine/core/Logger.h"

#include <cstdarg>
#include <ctime>

#include "engine/core/FileStream.h"
#include "qelplat/win32.h"

QEL_IMPLEMENT_CLASS(Logger)

// The game defines the product code; this stands in for programs built from the
// engine alone (the engine's own tests).
__attribute__((weak)) std::string getGameCode() { return "TQZ"; }

std::string logFilePath() { return applicationDataFolder(false) + getGameCode() + ".log"; }
std::string crashLogPath() { return applicationDataFolder(true) + "crash." + getGameCode() + ".log"; }
std::string crashScreenshotPath() {
    return applicationDataFolder(true) + "crash." + getGameCode() + ".jpg";
}

Logger::Logger() {
    logPath = logFilePath();

    char computer[256] = {};
    char user[256] = {};
    DWORD size = sizeof computer;
    if (!GetComputerNameA(computer, &size)) computer[0] = '\0';
    size = sizeof user;
    if (!GetUserNameA(user, &size)) user[0] = '\0';

    // Written in place and handed to the file line by line, so that a killed
    // process leaves its log behind. The file is private to the user (0600): it
    // names the machine and the user.
    stream = new DiskFileStream(logPath, DiskFileStream::WRITE | DiskFileStream::INPLACE);
    if (!stream->bOk) {
        delete stream;
        stream = nullptr;
        return;
    }

    char program[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);

    log("Application: %s version %s", getGameCode().c_str(), "3.60int");
    log("Executing %s->%s->%s", computer, user, program);
    log("Log file: %s", logPath.c_str());
    log("Log date: %s UTC", timestampString(static_cast<int64_t>(time(nullptr))).c_str());
}

Logger::~Logger() { delete stream; }

void Logger::log(const char* fmt, ...) {
    if (!stream) return;
    va_list args;
    va_start(args, fmt);
    std::string text = vformatString(fmt, args);
    va_end(args);
    writeText(text);
}

void Logger::writeText(const std::string& text) {
    DWORD now = timeGetTime();
    std::string line;
    if (lastTime != 0 && lastTime != now)
        line = format("+%lu\t", static_cast<unsigned long>(static_cast<uint32_t>(now - lastTime)));
    else
        line = "\t";
    // The table's texts are in its 8-bit codes; editors and tools read the file as UTF-8.
    line += programTextToUtf8(text, glyphCharacters);
    stream->writeLine(line);
    stream->flush();
    lastTime = now;
}

void Logger::closeAndKeepCrashLog() {
    // Without a log of this run there is nothing to keep (an older file at the
    // path is not this run's).
    if (!stream) return;
    stream->close();
    delete stream;
    stream = nullptr;
    CopyFileA(logPath.c_str(), crashLogPath().c_str(), FALSE);
}
