/*
 * Builds the table in one pass: keys first, because rules and texts are resolved against them,
 * then the language rows in order, then the checks across the whole table. Problems gather in one
 * Diagnostics, so a single run can report many; only an unreadable key list or rules file stops it
 * early.
 */
#include "TextTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GlyphCode.h"
#include "TextChecks.h"

namespace fs = std::filesystem;

namespace langgen {

namespace {

bool readFile(const std::string& path, std::string& content, Diagnostics& diag) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diag.error({path, 0}, "cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

// The .txt files of a folder in name order.
std::vector<std::string> textFiles(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code, an absent folder gives an empty loop instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    // Directory order is unspecified; sorting keeps the parse and message order the same on each
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Rows whose own texts come later: until then they show the English texts.
bool mayBorrowEnglish(int row) { return row >= kLatinLanguages; }

} // namespace

bool loadTable(const TableSources& sources, bool allowMissing, Table& table, Diagnostics& diag) {
    std::string content;
    if (!readFile(sources.keys, content, diag)) return false;
    parseKeys(sources.keys, content, table.keys, diag);
    if (!readFile(sources.rules, content, diag)) return false;
    parseRules(sources.rules, content, table.keys, table.rules, diag);

    table.languages.assign(kLanguageCount, LanguageTexts{});
    table.glyphs.assign(kLanguageCount, GlyphList{});
    for (int row = 0; row < kLanguageCount; ++row) {
        LanguageTexts& language = table.languages[row];
        language.row = row;
        language.folder = (fs::path(sources.texts) / kLanguageCodes[row]).string();
        // One slot per key, not present until a text file fills it.
        language.texts.resize(table.keys.names.size());
        if (!fs::is_directory(language.folder) && row > 0 && mayBorrowEnglish(row)) {
            language.fromEnglish = true;
            // Row 0 is already loaded here. The copy stays Windows-1252 and skips glyph coding, so
            // the row's glyph list remains empty.
            language.texts = table.languages[0].texts;
            continue;
        }
        if (!fs::is_directory(language.folder) && !allowMissing) {
            diag.error({language.folder, 0}, "the language folder does not exist");
            continue;
        }
        for (const std::string& file : textFiles(language.folder))
            if (readFile(file, content, diag)) parseTextFile(file, content, table.keys, language, diag);
        requireAllTexts(table.keys, allowMissing, language, diag);
        if (codePageOf(row)) glyphCodeRow(language, table.glyphs[row], diag);
    }
    checkTable(table.keys, table.rules, table.languages, diag);
    return !diag.failed();
}

} // namespace langgen
