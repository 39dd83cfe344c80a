/*
 * Serves files by name as streams, either out of mounted archives or straight from the disk.
 * useWad reads an archive's table into directory; open later looks a name up there, reopens that
 * archive on the disk and hands over the entry, inflated if it was stored compressed. In creation
 * mode the same map fills the other way round: disk opens record their files under the current
 * wadName, and the destructor writes the archives. saveBlob and loadBlob stand apart, passing a
 * path and a key to PackedBlob.
 */
#include "engine/core/FileManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/PackedBlob.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"

QEL_IMPLEMENT_CLASS(FileManager)

FileManager::FileManager() {
    QEL_LOG("Starting...");
    if (bCreatingWad && bUseWad) qelAssertFailed("!bUseWad", QEL_FUNC, __FILE__, __LINE__);
}

FileManager::~FileManager() {
    // The recorded files are read from the disk again here, so they must still exist; a missing
    // one is fatal.
    if (bCreatingWad) saveWad();
}

std::unique_ptr<FileStream> FileManager::open(const std::string& name, uint32_t* outSize) {
    if (readsFromWad()) return openWad(name, outSize);
    return openDisk(name, outSize);
}

bool FileManager::exists(const std::string& name) const {
    return readsFromWad() ? existsInWad(name) : existsOnDisk(name);
}

bool FileManager::existsInWad(const std::string& name) const { return directory.count(name) != 0; }

bool FileManager::existsOnDisk(const std::string& name) const { return fileExists(name); }

void FileManager::verifyFile(const std::string& name) const {
    if (readsFromWad())
        verifyFileWad(name);
    else
        verifyFileDisk(name);
}

void FileManager::verifyFileWad(const std::string& name) const {
    if (!existsInWad(name)) QEL_ERROR("File '%s' does not exist.", name.c_str());
}

void FileManager::verifyFileDisk(const std::string& name) const {
    if (!existsOnDisk(name)) QEL_ERROR("File '%s' does not exist.", name.c_str());
}

std::unique_ptr<DiskFileStream> FileManager::openDisk(const std::string& name, uint32_t* outSize) {
    verifyFileDisk(name);
    auto f = std::make_unique<DiskFileStream>(name, DiskFileStream::READ);
    // The file exists by now, but opening it can still fail.
    if (!f->bOk) qelAssertFailed("f->bOk", QEL_FUNC, __FILE__, __LINE__);
    if (outSize) *outSize = f->size;
    // Only the name, archive and size are noted, not the contents. The file goes to the archive
    // named by the latest useWad call, and a second open of the same name keeps the first record.
    if (bCreatingWad && !forceDisk) {
        if (directory.count(name) == 0) {
            WadEntry entry;
            entry.name = name;
            entry.wadFile = wadName;
            entry.size = entry.storedSize = f->size;
            directory.emplace(name, std::move(entry));
        } else {
            QEL_LOG("Skipping already existing file '%s' in wad creation.", name.c_str());
        }
    }
    return f;
}

std::unique_ptr<FileStream> FileManager::openWad(const std::string& name, uint32_t* outSize) {
    // An unknown name ends the program here, so the lookup below cannot throw.
    verifyFileWad(name);
    const WadEntry entry = directory.at(name);

    uint32_t archiveSize = 0;
    // The size fetched here bounds the entry. The check adds in 64 bits because a 32-bit sum could
    // wrap: offset 0xFFFFFFF0 plus 0x20 stored bytes would give 0x10 and pass.
    std::unique_ptr<DiskFileStream> disk = openDisk(entry.wadFile, &archiveSize);
    // The archive was checked when it was mounted, but it may have changed since.
    if (uint64_t(entry.offset) + entry.storedSize > archiveSize || !disk->seek(entry.offset))
        QEL_ERROR("Archive '%s' is damaged: entry '%s' runs past the end of the file.", entry.wadFile.c_str(),
                  entry.name.c_str());
    // The caller gets the archive's own stream, standing at the entry's first byte. The entry ends
    // after outSize bytes, not at the end of the stream.
    if (!entry.isCompressed()) {
        if (outSize) *outSize = entry.size;
        return disk;
    }

    std::vector<uint8_t> compressed(entry.storedSize);
    if (!wad::readExactly(*disk, compressed.data(), compressed.size()))
        QEL_ERROR("Archive '%s' is damaged: entry '%s' is cut short.", entry.wadFile.c_str(), entry.name.c_str());
    disk.reset();

    auto memory = std::make_unique<MemoryFileStream>(entry.size);
    // An empty entry may come with a null buffer; only a non-empty one needs the memory.
    if (entry.size != 0 && !memory->buffer)
        QEL_ERROR("Out of memory inflating file '%s' (%u bytes).", entry.name.c_str(), entry.size);
    // The failing cases need no break, since qelAssertFailed does not return.
    switch (wad::inflateEntry(compressed.data(), entry.storedSize, memory->buffer, entry.size)) {
    case wad::InflateStatus::Ok:
        break;
    case wad::InflateStatus::Failed:
        qelAssertFailed("uncompress(uncompressedData, &uncompressedSize, compressedData, compressedSize) == Z_OK",
                        QEL_FUNC, __FILE__, __LINE__);
    case wad::InflateStatus::WrongSize:
        qelAssertFailed("correctUncompressedSize==uncompressedSize", QEL_FUNC, __FILE__, __LINE__);
    }
    if (outSize) *outSize = entry.size;
    return memory;
}

void FileManager::useWad(const std::string& name) {
    // Set before the early returns, because creation mode mounts nothing but files new records
    // under this name.
    wadName = name;
    if (bCreatingWad || !bUseWad) return;
    if (directory.count(name) != 0) return;

    // The archive's own name marks it as mounted (and opens it at its start, size 0).
    WadEntry self;
    self.name = name;
    self.wadFile = name;
    // Added before the contents, so an entry inside the archive with the same name cannot replace
    // it.
    directory.emplace(name, std::move(self));

    uint32_t fileSize = 0;
    std::unique_ptr<DiskFileStream> in = openDisk(name, &fileSize);
    wad::Directory contents;
    switch (wad::readDirectory(*in, fileSize, name, contents)) {
    case wad::DirectoryStatus::Ok:
        break;
    case wad::DirectoryStatus::BadVersion:
        qelAssertFailed("wadVersion==WAD_VERSION", QEL_FUNC, __FILE__, __LINE__);
    case wad::DirectoryStatus::Damaged:
        QEL_ERROR("Archive '%s' is damaged: %s.", name.c_str(), contents.problem.c_str());
    }

    // Without an engine root there is no listing.
    const bool listing = theQel && !theQel->releaseMode;
    for (WadEntry& entry : contents.entries) {
        if (listing)
            QEL_LOG("%s WAD contents: %s @ %d (%d/%d bytes) %s", name.c_str(), entry.name.c_str(), int(entry.offset),
                    int(entry.storedSize), int(entry.size), entry.isCompressed() ? "COMPRESSED" : "OK");
        // Of several archives holding a name, the one mounted first wins.
        const std::string key = entry.name;
        // The key is a separate copy, so it does not depend on the name inside the entry being
        // moved.
        directory.try_emplace(key, std::move(entry));
    }
}

// Each pass takes the archive name of some remaining entry, and saveSubWad erases at least that
// entry, so the loop ends even when a file is skipped or the archive cannot be written.
void FileManager::saveWad() {
    while (!directory.empty()) saveSubWad(directory.begin()->second.wadFile);
}

void FileManager::saveSubWad(const std::string& wadFile) {
    // In name order, so that the same files always give the same archive.
    std::vector<std::string> names;
    for (const auto& [name, entry] : directory)
        if (entry.wadFile == wadFile) names.push_back(name);
    std::sort(names.begin(), names.end());
    QEL_LOG("Writing: WAD %s (%d entries).", wadFile.c_str(), int(names.size()));

    // Read from the disk through this manager (so that nothing more is recorded).
    forceDisk = true;
    WadWriter writer(bCompressWad);
    for (const std::string& name : names) {
        uint32_t size = 0;
        std::unique_ptr<FileStream> in = open(name, &size);
        std::vector<uint8_t> bytes(size);
        if (!wad::readExactly(*in, bytes.data(), size)) QEL_ERROR("File '%s' could not be read.", name.c_str());
        switch (writer.add(name, bytes.data(), size)) {
        case WadWriter::AddResult::Added:
            // The file just added is the writer's last, hence count() - 1.
            if (writer.compressionRefused(writer.count() - 1))
                QEL_LOG("Compression NOT worth it for file %s", name.c_str());
            break;
        case WadWriter::AddResult::CompressFailed:
            qelAssertFailed("compress(pCompressed, &compressedSize, uncompressedData, uncompressedSize) == Z_OK",
                            QEL_FUNC, __FILE__, __LINE__);
        case WadWriter::AddResult::BadName:
        case WadWriter::AddResult::Duplicate:
            QEL_LOG("Skipping file '%s': an archive cannot hold its name.", name.c_str());
            break;
        // The loop goes on, so a smaller file later in the order may still be added.
        case WadWriter::AddResult::TooLarge:
            QEL_LOG("Skipping file '%s': the archive would pass 4 GiB.", name.c_str());
            break;
        }
    }
    for (const WadEntry& entry : writer.directory()) QEL_LOG("Writing: %s (%d bytes).", entry.name.c_str(), int(entry.size));
    if (!writer.save(wadFile)) QEL_LOG("Could not write archive '%s'.", wadFile.c_str());

    // Skipped files are dropped too, or saveWad would meet them again. From saveWad, wadFile
    // refers to a string inside one of these entries, so it must not be used once erasing starts.
    for (const std::string& name : names) directory.erase(name);
}

bool FileManager::saveBlob(uint32_t blockSize, const void* block, const std::string& folder,
                           const std::string& fileName, const std::string& version) {
    const std::string path = folder + "/" + fileName;
    PackedBlob blob;
    // The key takes in the file name and version but not the folder; loadBlob must be given the
    // same two.
    if (!blob.pack(block, blockSize, PackedBlob::keyFor(fileName, version))) {
        QEL_LOG("Nothing saved to '%s': the block could not be packed.", path.c_str());
        return false;
    }
    if (!blob.save(path)) {
        QEL_LOG("Could not write '%s'.", path.c_str());
        return false;
    }
    return true;
}

bool FileManager::loadBlob(uint32_t blockSize, void* buffer, const std::string& folder,
                           const std::string& fileName, const std::string& version) {
    PackedBlob blob;
    if (!blob.load(folder + "/" + fileName, PackedBlob::keyFor(fileName, version), blockSize)) return false;
    // The copy below takes blockSize bytes, so the unpacked size must match exactly: 96 bytes for
    // a 100-byte block are refused, not copied in part.
    if (blob.size != blockSize) return false;
    std::memcpy(buffer, blob.data.get(), blockSize);
    return true;
}
