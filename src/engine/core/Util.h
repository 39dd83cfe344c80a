// Text, hash and file-system helpers shared by the whole program; no state.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#define QEL_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// Text.
std::string vformatString(const char* fmt, va_list args) QEL_PRINTF(1, 0);
std::string format(const char* fmt, ...) QEL_PRINTF(1, 2);
void formatInto(std::string& out, const char* fmt, ...) QEL_PRINTF(2, 3);
void toLower(std::string& text);
void toUpper(std::string& text);
int parseInt(const std::string& text);
double parseDouble(const std::string& text);
std::string popLine(std::string& text);
// The program's 8-bit text as UTF-8: the glyph code (0x1F and two bytes) as the
// character `glyphs` gives it (U+FFFD for a code past them), the Windows-1252 bytes
// as their characters. What is valid UTF-8 already (the system's names and paths)
// stays as it is.
std::string programTextToUtf8(std::string_view text, std::span<const char32_t> glyphs);

// Colour: per-channel blend of two ARGB colours, truncated, low 8 bits kept.
uint32_t lerpColor(uint32_t a, uint32_t b, float t);

// Hashes and digests.
struct Digest16 {
    uint8_t bytes[16];
};
uint32_t stringHash(const char* text);
inline uint32_t stringHash(const std::string& text) { return stringHash(text.c_str()); }
Digest16 md5WithKey(const void* data, int length, uint32_t key);
bool digestEquals(const Digest16& a, const Digest16& b);
uint32_t crc32(const void* data, int length);

// Time: seconds since 1970 as "%Y-%m-%d %H.%M.%S" in UTC.
std::string timestampString(int64_t time);

// File system.
bool fileExists(const std::string& path);
bool copyFile(const std::string& from, const std::string& to); // false when nothing was copied
std::string commonAppDataFolder();
void createSharedDirectory(const std::string& path);
std::string applicationDataFolder(bool forFiles);
