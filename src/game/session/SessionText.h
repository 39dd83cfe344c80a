// The game's console lines and language-text formats, shared by the session's classes.
#pragma once

#include <cstdint>
#include <string>

// "%s %s |   %s" on the console: the role's mark ("S      " on the server,
// "     C " elsewhere), the function, the message (outside text stays an argument).
void printGameLine(const char* function, const std::string& message);
// The current language's text of `key`.
std::string languageText(int32_t key);
// The current language's text of `key` used as the format of one text argument; the
// table's formats are checked against English when the table is built.
std::string formatLanguageText(int32_t key, const std::string& argument);
// The same for a format of one integer, of one double, and of up to four texts.
std::string formatLanguageNumber(int32_t key, int32_t number);
std::string formatLanguageReal(int32_t key, double value);
std::string formatLanguageTexts(int32_t key, const std::string& a, const std::string& b, const std::string& c,
                                const std::string& d);
// At most maxBytes of a UTF-8 text, never cutting a character in two.
std::string truncateUtf8(const std::string& text, size_t maxBytes);
