// langgen: turns the key list and the language folders into the text table's
// generated C++, failing the build with file:line messages when a check fails.
//
//   langgen keys  KEYS OUT_HEADER
//   langgen table KEYS RULES TEXTS OUT_SOURCE [--glyphs DIR] [--allow-missing]
//   langgen check KEYS RULES TEXTS
//
// With --glyphs, DIR/<code page>.glyphs lists the glyphs of each glyph-coded
// language (one character a line, UTF-8, in code order) for the data tool.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "TextEmit.h"
#include "TextTable.h"

namespace {

int usage() {
    fprintf(stderr, "usage: langgen keys KEYS OUT_HEADER\n"
                    "       langgen table KEYS RULES TEXTS OUT_SOURCE [--glyphs DIR] [--allow-missing]\n"
                    "       langgen check KEYS RULES TEXTS\n");
    return 2;
}

// Writes only a changed file, so that a build does not recompile its readers for nothing.
bool writeIfChanged(const std::string& path, const std::string& content) {
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream old;
        old << in.rdbuf();
        if (in && old.str() == content) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        fprintf(stderr, "%s: error: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

bool report(const langgen::Diagnostics& diag) {
    for (const std::string& line : diag.warnings) fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : diag.errors) fprintf(stderr, "%s\n", line.c_str());
    return !diag.failed();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    langgen::Diagnostics diag;

    if (mode == "keys" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in) diag.error({argv[2], 0}, "cannot be read");
        langgen::KeyList keys;
        langgen::parseKeys(argv[2], content.str(), keys, diag);
        if (!report(diag)) return 1;
        return writeIfChanged(argv[3], langgen::keysHeader(keys)) ? 0 : 1;
    }

    bool allowMissing = false;
    std::string glyphDir;
    const bool table = mode == "table" && argc >= 6;
    const bool check = mode == "check" && argc == 5;
    if (!table && !check) return usage();
    for (int i = 6; table && i < argc; ++i) {
        if (strcmp(argv[i], "--allow-missing") == 0)
            allowMissing = true;
        else if (strcmp(argv[i], "--glyphs") == 0 && i + 1 < argc && glyphDir.empty())
            glyphDir = argv[++i];
        else
            return usage();
    }
    langgen::Table result;
    bool ok = langgen::loadTable({argv[2], argv[3], argv[4]}, allowMissing, result, diag);
    if (!report(diag) || !ok) return 1;
    if (check) return 0;
    for (int row = 0; row < langgen::kLanguageCount && !glyphDir.empty(); ++row) {
        const char* page = langgen::codePageOf(row);
        if (page && !writeIfChanged(glyphDir + "/" + page + ".glyphs", langgen::glyphListFile(result.glyphs[row])))
            return 1;
    }
    return writeIfChanged(argv[5], langgen::tableSource(result.keys, result.languages, result.glyphs)) ? 0 : 1;
}
