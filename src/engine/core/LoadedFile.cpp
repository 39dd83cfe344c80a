#include "engine/core/LoadedFile.h"

#include <memory>
#include <new>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"

LoadedFile::LoadedFile(const std::string& name) {
    if (name.empty()) return;
    QEL_ASSERT(theQel && theQel->fileManager);
    uint32_t length = 0;
    std::unique_ptr<FileStream> stream = theQel->fileManager->open(name, &length);
    if (length == 0) return;
    pData = new (std::nothrow) uint8_t[length];
    if (!pData) QEL_ERROR("Out of memory reading file '%s' (%u bytes).", name.c_str(), length);
    size = length;
    // A file that shrank after it was opened, or an archive cut short, delivers
    // fewer bytes than announced; the rest of the buffer must never pass as the file.
    if (!wad::readExactly(*stream, pData, size)) QEL_ERROR("File '%s' could not be read.", name.c_str());
}

LoadedFile::~LoadedFile() { freeData(); }

void LoadedFile::freeData() {
    delete[] pData;
    pData = nullptr;
    size = 0;
}
