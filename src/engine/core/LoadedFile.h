// A whole file read into memory through the engine root's file manager, from the
// mounted archives or (under forceDisk) the disk. A missing or unreadable file is fatal.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"

class LoadedFile : public QelBase {
public:
    // The empty name gives no data and touches no file.
    explicit LoadedFile(const std::string& name);
    ~LoadedFile() override;

    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    // Frees the bytes early (for holders that keep only what they decoded).
    void freeData();

    uint8_t* pData = nullptr; // owned; null for an empty file
    uint32_t size = 0;
};
