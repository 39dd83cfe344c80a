/*
 * Moves a fixed-size record between a caller's buffer and a packed file in the application data
 * folder. Loading hands the bytes to the caller's callback only once the file manager has accepted
 * them, so after a failed load the caller's object keeps the values it had. Both directions use
 * the same folder form and RECORD_VERSION, and both need theQel and its file manager to exist
 * first.
 */
#include "game/app/RecordBytes.h"

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"

namespace {

// The data folder without its closing separator, as the packed-file calls join it.
std::string recordFolder() {
    std::string folder = applicationDataFolder(true);
    // Several trailing separators go too, but a lone "/" stays: "/data//" becomes "/data".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

bool loadRecordFile(const std::string& fileName, uint8_t* bytes, uint32_t size,
                    const std::function<int(const uint8_t*)>& take, const char* function) {
    const std::string owner = function ? function : QEL_FUNC;
    const std::string folder = recordFolder();
    const std::string path = folder + "/" + fileName;
    QEL_ASSERT(theQel && theQel->fileManager);
    if (theQel->fileManager->loadBlob(size, bytes, folder, fileName, RECORD_VERSION)) {
        const int fixed = take(bytes);
        if (fixed > 0)
            qelLogLine(owner.c_str(), format("Corrected %d out-of-range values of '%s'.", fixed, path.c_str()));
        return true;
    }
    // Reached for a missing file as well as a refused one; only a file that exists is worth a copy
    // and a log line.
    if (fileExists(path)) {
        // The next save replaces the file with the defaults: keep its bytes (the last
        // damaged one) for whoever can mend it.
        const std::string kept = path + ".damaged";
        if (copyFile(path, kept))
            qelLogLine(owner.c_str(), format("'%s' is damaged or of another version; kept as '%s', the defaults "
                                             "are used.",
                                             path.c_str(), kept.c_str()));
        else
            qelLogLine(owner.c_str(), format("'%s' is damaged or of another version and could not be kept; the "
                                             "defaults are used.",
                                             path.c_str()));
    }
    return false;
}

bool saveRecordFile(const std::string& fileName, const uint8_t* bytes, uint32_t size) {
    QEL_ASSERT(theQel && theQel->fileManager);
    return theQel->fileManager->saveBlob(size, bytes, recordFolder(), fileName, RECORD_VERSION);
}
