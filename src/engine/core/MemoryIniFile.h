// A text file of "[section]" headers and "key=value" lines held in memory: typed
// reads and writes, and the whole file written back on request. Serves the user
// configuration, the static configuration and the skin files of textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MemoryIniFile {
public:
    // Reads and parses the file when the file manager finds it (the archives, or the
    // disk under forceDisk); otherwise, or when the file is damaged, the tables
    // start empty and the first save creates the file. An empty name reads nothing.
    explicit MemoryIniFile(const std::string& fileName);
    virtual ~MemoryIniFile();
    MemoryIniFile(const MemoryIniFile&) = delete;
    MemoryIniFile& operator=(const MemoryIniFile&) = delete;

    // Every operation that names a section creates it when it is new.
    bool hasKey(const std::string& section, const std::string& key);
    // Fatal when the key is missing.
    std::string getString(const std::string& section, const std::string& key);
    int32_t getInt(const std::string& section, const std::string& key);   // "%d", 0 if no number
    double getDouble(const std::string& section, const std::string& key); // "%lf", 0.0 if no number
    bool getBool(const std::string& section, const std::string& key);     // first character 'Y'

    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, int32_t value);   // "%d"
    void setDouble(const std::string& section, const std::string& key, double value); // "%.8lf"
    void setBool(const std::string& section, const std::string& key, bool value);     // "Yes"/"No"
    void removeKey(const std::string& section, const std::string& key);

    // Writes toText() to fileName, replacing the file only when all of it was
    // written. False (logged, old file untouched) on failure.
    bool save();
    // The file as save writes it: per section "[name]", its "key=value" lines and
    // an empty line, every line ending with CR LF.
    std::string toText() const;
    // The number of sections, those created by reads and writes included.
    size_t sectionCount() const { return sections.size(); }

    // How the readers of the user configuration read a key: when it is missing its
    // default is stored first with the setter of its type, then it is read back.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    int32_t readInt(const std::string& section, const std::string& key, int32_t defaultValue);
    double readDouble(const std::string& section, const std::string& key, double defaultValue);
    bool readBool(const std::string& section, const std::string& key, bool defaultValue);

    // The constructor's parse of a file's bytes into the tables. Keys already
    // present keep their values.
    void parse(const char* data, size_t size);

    // Files above this size are not read: configuration and skin files are small,
    // and the size comes from outside.
    static constexpr uint32_t kMaxFileSize = 4u << 20;

    std::string fileName;

private:
    // Sections and keys keep the order in which they first appeared, so that a
    // saved file reads like the one loaded.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, size_t> index; // key -> position in entries
    };

    Section& section(const std::string& name);
    const std::string* find(const std::string& section, const std::string& key);
    bool loadFile(std::vector<char>& bytes) const;

    std::deque<Section> sections; // stable addresses while sections are added
    std::unordered_map<std::string, size_t> sectionIndex;
};
