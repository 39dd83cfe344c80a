// Every file the engine and the game read goes through the one FileManager: by name
// from the mounted WAD archives, or from the disk while `forceDisk` is set, with no
// fallback between the two. It also packs and unpacks the guarded data files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/FileStream.h"
#include "engine/core/LoadedFile.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/WadArchive.h"

class FileManager {
    QEL_DECLARE_ROOT_CLASS(FileManager)
public:
    FileManager();
    virtual ~FileManager(); // in creation mode, writes the recorded archives

    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // While set, every open, existence check and verification goes to the disk.
    bool forceDisk = false;
    // While set, files opened from the disk are recorded for an archive written at destruction.
    bool bCreatingWad = false;
    // Entry name (exact: case and separators matter) to entry; holds each mounted archive's own name too.
    std::unordered_map<std::string, WadEntry> directory;
    std::string wadName; // the name last passed to useWad
    bool bUseWad = true;
    bool bCompressWad = false;

    // The file as a stream; `outSize` receives its size. Missing files are fatal.
    std::unique_ptr<FileStream> open(const std::string& name, uint32_t* outSize = nullptr);
    bool exists(const std::string& name) const;
    bool existsInWad(const std::string& name) const;
    bool existsOnDisk(const std::string& name) const;
    // Fatal "File '<name>' does not exist." when the name is missing where it is sought.
    void verifyFile(const std::string& name) const;
    void verifyFileWad(const std::string& name) const;
    void verifyFileDisk(const std::string& name) const;
    std::unique_ptr<DiskFileStream> openDisk(const std::string& name, uint32_t* outSize = nullptr);
    std::unique_ptr<FileStream> openWad(const std::string& name, uint32_t* outSize = nullptr);

    // Mounts an archive; archives mounted earlier win for names they share. A
    // damaged archive is fatal.
    void useWad(const std::string& name);

    // Creation mode: writes every recorded archive, then the ones of one archive name.
    void saveWad();
    void saveSubWad(const std::string& wadFile);

    // A guarded data file at folder + "/" + fileName, keyed by the file name and the
    // version text. False (and a log line) when nothing was saved; the old file stays.
    bool saveBlob(uint32_t blockSize, const void* block, const std::string& folder, const std::string& fileName,
                  const std::string& version);
    // True only for an intact file of exactly blockSize bytes, copied into buffer;
    // otherwise the buffer is untouched.
    bool loadBlob(uint32_t blockSize, void* buffer, const std::string& folder, const std::string& fileName,
                  const std::string& version);

private:
    bool readsFromWad() const { return bUseWad && !forceDisk; }
};
