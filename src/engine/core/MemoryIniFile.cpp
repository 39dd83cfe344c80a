/*
 * Holds an INI configuration in memory as ordered sections of key and value pairs, loaded by the
 * constructor and written back as a whole by save(). Entries sit in file order while an index maps
 * each key to its position, and sectionIndex does the same for section names; the two sides must
 * change together. The get methods raise an error for a missing key, whereas the read methods
 * store their default first and then get it. Looking something up creates the section asked for,
 * so even a query can change what toText() produces.
 */
#include "engine/core/MemoryIniFile.h"

#include <cstring>
#include <memory>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"

namespace {

// The parser's own trimming set; no other code trims on it.
bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads exactly `size` bytes of a stream whose size was announced; false on a
// short read or a size above the limit.
bool readAnnounced(FileStream& stream, uint32_t size, const std::string& name, std::vector<char>& bytes) {
    // Checked before the resize, so an announced size above the limit allocates nothing.
    if (size > MemoryIniFile::kMaxFileSize) {
        QEL_LOG("File '%s' is too large (%u bytes), ignored.", name.c_str(), size);
        return false;
    }
    bytes.resize(size);
    uint32_t got = 0;
    // A stream may deliver less than asked, so reading goes on until the count is full; 0 (the
    // end) and -1 (a failure) both stop it.
    while (got < size) {
        int32_t n = stream.read(bytes.data() + got, size - got);
        if (n <= 0)
            break;
        got += uint32_t(n);
    }
    if (got != size) {
        QEL_LOG("File '%s' could not be read (%u of %u bytes), ignored.", name.c_str(), got, size);
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace

// When the file is missing, unreadable or refused, the object is simply empty, and the read
// methods then fill it with their defaults.
MemoryIniFile::MemoryIniFile(const std::string& name) : fileName(name) {
    std::vector<char> bytes;
    if (!loadFile(bytes))
        return;
    // A text file holds no zero bytes: one that does was damaged (a file zero-filled
    // after a crash, or not a configuration at all). Its keys would only be noise.
    if (!bytes.empty() && std::memchr(bytes.data(), 0, bytes.size())) {
        QEL_LOG("File '%s' holds binary data, ignored.", fileName.c_str());
        return;
    }
    parse(bytes.data(), bytes.size());
}

MemoryIniFile::~MemoryIniFile() = default;

// Through the file manager when there is one, so that its choice between the
// archives and the disk holds; straight from the disk before it exists.
bool MemoryIniFile::loadFile(std::vector<char>& bytes) const {
    if (fileName.empty())
        return false;
    FileManager* files = theQel ? theQel->fileManager : nullptr;
    if (files) {
        // Asked before opening, so that a missing configuration ends here as a plain false.
        if (!files->exists(fileName))
            return false;
        uint32_t size = 0;
        std::unique_ptr<FileStream> stream = files->open(fileName, &size);
        return stream && readAnnounced(*stream, size, fileName, bytes);
    }
    DiskFileStream stream(fileName, DiskFileStream::READ);
    if (!stream.bOk)
        return false;
    return readAnnounced(stream, stream.size, fileName, bytes);
}

// Splits at LF; the CR of a CR LF pair goes with the trimming, and a last line without LF counts
// too. Just the ends of the line are trimmed, not the text around the equals sign: "name = Bob"
// gives the key "name " and the value " Bob".
void MemoryIniFile::parse(const char* data, size_t size) {
    std::string currentName;    // before the first header: the empty name
    Section* current = nullptr; // created when its first pair is stored
    const char* end = data + size;
    const char* line = data;
    while (line < end) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* next = lf ? lf + 1 : end;
        const char* first = line;
        const char* last = next;
        line = next;
        while (first < last && isTrimmed(*first))
            ++first;
        while (last > first && isTrimmed(last[-1]))
            --last;
        if (first == last)
            continue;

        // The first equals sign decides: "a=b=c" is key "a" with value "b=c", and "[x=y]" is a
        // pair, not a header.
        const char* eq = static_cast<const char*>(std::memchr(first, '=', size_t(last - first)));
        if (!eq) {
            // A header: the line without its first and last characters, whatever they are.
            size_t length = size_t(last - first);
            // "[Video]" gives "Video", and ";note" gives "not", since there is no comment syntax.
            // Lines of one or two characters, such as "[]", give the empty name.
            currentName.assign(length > 2 ? first + 1 : first, length > 2 ? length - 2 : 0);
            current = nullptr;
            continue;
        }
        // Created late, so a header without pairs leaves no section, and a repeated header leads
        // back to the first section of that name. No section is added while this pointer is in
        // use, since the next header resets it.
        if (!current)
            current = &section(currentName);
        // entries.size() is the slot that emplace_back fills below, which keeps index and entries
        // in step.
        auto [it, added] = current->index.try_emplace(std::string(first, eq), current->entries.size());
        if (!added)
            continue; // the first value of a key stays
        current->entries.emplace_back(it->first, std::string(eq + 1, last));
    }
}

// Finds or creates. The size before push_back is the new section's position, and it is stored in
// sectionIndex only if the name is new.
MemoryIniFile::Section& MemoryIniFile::section(const std::string& name) {
    auto [it, added] = sectionIndex.try_emplace(name, sections.size());
    if (added)
        sections.push_back(Section{name, {}, {}});
    return sections[it->second];
}

// The pointer leads into the section's entries, so use it before the section is changed. An
// unknown section is created here and stays, and toText() then prints its header even with no
// keys.
const std::string* MemoryIniFile::find(const std::string& sectionName, const std::string& key) {
    Section& s = section(sectionName);
    auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &s.entries[it->second].second;
}

bool MemoryIniFile::hasKey(const std::string& sectionName, const std::string& key) {
    return find(sectionName, key) != nullptr;
}

std::string MemoryIniFile::getString(const std::string& sectionName, const std::string& key) {
    const std::string* value = find(sectionName, key);
    if (!value)
        QEL_ERROR("Key '%s' could not be found in section '%s'.", key.c_str(), sectionName.c_str());
    // Relies on QEL_ERROR not returning, as value is null in that case.
    return *value;
}

int32_t MemoryIniFile::getInt(const std::string& sectionName, const std::string& key) {
    return parseInt(getString(sectionName, key));
}

double MemoryIniFile::getDouble(const std::string& sectionName, const std::string& key) {
    return parseDouble(getString(sectionName, key));
}

bool MemoryIniFile::getBool(const std::string& sectionName, const std::string& key) {
    const std::string value = getString(sectionName, key);
    // Tests for a capital Y at the start: "Yes" and "Y" are true, while "yes", "1" and an empty
    // value are false.
    return !value.empty() && value[0] == 'Y';
}

void MemoryIniFile::setString(const std::string& sectionName, const std::string& key,
                              const std::string& value) {
    Section& s = section(sectionName);
    auto [it, added] = s.index.try_emplace(key, s.entries.size());
    if (added)
        s.entries.emplace_back(key, value);
    else
        s.entries[it->second].second = value; // replaced in place: the key keeps its line
}

void MemoryIniFile::setInt(const std::string& sectionName, const std::string& key, int32_t value) {
    std::string text;
    formatInto(text, "%d", value);
    setString(sectionName, key, text);
}

void MemoryIniFile::setDouble(const std::string& sectionName, const std::string& key, double value) {
    std::string text;
    // Eight decimals are kept: 0.1 becomes "0.10000000", and 1e-9 is stored as zero.
    formatInto(text, "%.8lf", value);
    setString(sectionName, key, text);
}

void MemoryIniFile::setBool(const std::string& sectionName, const std::string& key, bool value) {
    setString(sectionName, key, value ? "Yes" : "No");
}

void MemoryIniFile::removeKey(const std::string& sectionName, const std::string& key) {
    Section& s = section(sectionName);
    auto it = s.index.find(key);
    if (it == s.index.end())
        return;
    // Copied out because erasing invalidates the iterator. Entries behind the gap move up by one
    // and their index follows: with a, b, c at 0, 1, 2, removing b turns c's 2 into 1.
    const size_t position = it->second;
    s.index.erase(it);
    s.entries.erase(s.entries.begin() + ptrdiff_t(position));
    for (auto& [name, at] : s.index)
        if (at > position)
            --at;
}

// Pairs that stood before the first header come out under "[]", which parse() reads back as the
// empty name. Nothing is escaped, so keys must hold no equals sign and neither keys nor values a
// line break.
std::string MemoryIniFile::toText() const {
    std::string text;
    for (const Section& s : sections) {
        text += '[';
        text += s.name;
        text += "]\r\n";
        for (const auto& [key, value] : s.entries) {
            text += key;
            text += '=';
            text += value;
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

bool MemoryIniFile::save() {
    const std::string text = toText();
    // write() takes a 32-bit count, and a longer text would be cut short by the cast below.
    if (text.size() > UINT32_MAX) {
        QEL_LOG("Could not save '%s': too large.", fileName.c_str());
        return false;
    }
    DiskFileStream out(fileName, DiskFileStream::WRITE);
    if (!out.bOk) {
        QEL_LOG("Could not open '%s' for writing.", fileName.c_str());
        return false;
    }
    out.write(text.data(), uint32_t(text.size()));
    // write() returns nothing, so this is where its failure shows. The target is replaced here as
    // well, which is why the result is checked before reporting success.
    if (!out.close()) {
        QEL_LOG("Could not write '%s'; the old file is left as it was.", fileName.c_str());
        return false;
    }
    return true;
}

// The first default stored for a key wins: a later call with another default returns the stored
// one. It reaches the disk when save() is called.
std::string MemoryIniFile::readString(const std::string& sectionName, const std::string& key,
                                      const std::string& defaultValue) {
    if (!hasKey(sectionName, key))
        setString(sectionName, key, defaultValue);
    return getString(sectionName, key);
}

int32_t MemoryIniFile::readInt(const std::string& sectionName, const std::string& key, int32_t defaultValue) {
    if (!hasKey(sectionName, key))
        setInt(sectionName, key, defaultValue);
    return getInt(sectionName, key);
}

// A default is returned as it was stored, so 0.123456789 comes back rounded to eight decimals.
double MemoryIniFile::readDouble(const std::string& sectionName, const std::string& key,
                                 double defaultValue) {
    if (!hasKey(sectionName, key))
        setDouble(sectionName, key, defaultValue);
    return getDouble(sectionName, key);
}

// The default serves a missing key alone; a present value that does not start with Y reads as
// false.
bool MemoryIniFile::readBool(const std::string& sectionName, const std::string& key, bool defaultValue) {
    if (!hasKey(sectionName, key))
        setBool(sectionName, key, defaultValue);
    return getBool(sectionName, key);
}
