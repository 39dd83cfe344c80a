/*
 * Arranges a flat process snapshot as a tree by matching parent ids, whatever order the records
 * arrive in. buildTree fills it, using find to locate parents, and dump logs the result.
 */
#include "engine/core/QelProcessEntry.h"

#include "engine/core/ErrorManager.h"

namespace {

// True when `node` is `entry` or lies below it.
bool isWithin(const BasicLink* node, const BasicLink* entry) {
    for (; node; node = node->parent)
        if (node == entry) return true;
    return false;
}

} // namespace

QelProcessEntry::QelProcessEntry() : process{} {
    // Process32First fails unless dwSize is set beforehand. Zero would not do as the empty id,
    // since it is a real process id.
    process.dwSize = sizeof(PROCESSENTRY32);
    process.th32ProcessID = static_cast<DWORD>(-1);
}

QelProcessEntry* QelProcessEntry::find(DWORD processId) {
    if (process.th32ProcessID == processId) return this;
    for (QelProcessEntry* child = firstEntry(); child; child = child->nextEntry()) {
        if (QelProcessEntry* found = child->find(processId)) return found;
    }
    return nullptr;
}

void QelProcessEntry::dump(const std::string& indent) {
    QEL_LOG("%s%s %s", indent.c_str(), "|_", process.szExeFile);
    const std::string childIndent = indent + (next ? "| " : "  ");
    for (QelProcessEntry* child = firstEntry(); child; child = child->nextEntry()) child->dump(childIndent);
}

bool QelProcessEntry::buildTree(QelProcessEntry& root) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    auto* entry = new QelProcessEntry;
    for (BOOL ok = Process32First(snapshot, &entry->process); ok;
         ok = Process32Next(snapshot, &entry->process)) {
        const DWORD id = entry->process.th32ProcessID;
        // Entries still waiting for their parent sit directly under the root, so its children are
        // enough to search. The next link is saved first because moving an entry relinks it.
        for (BasicLink* link = root.firstChild; link;) {
            BasicLink* following = link->next;
            if (static_cast<QelProcessEntry*>(link)->process.th32ParentProcessID == id) {
                root.remove(link);
                entry->append(link);
            }
            link = following;
        }
        // If 8 and 12 name each other, 8 goes under the root, 12 adopts it, and the search for 8
        // from the root then finds nothing, so 12 stays under the root.
        QelProcessEntry* parent = root.find(entry->process.th32ParentProcessID);
        if (!parent || isWithin(parent, entry)) parent = &root;
        parent->append(entry);
        entry = new QelProcessEntry;
    }
    // An entry is allocated ahead of each read, so the last one was never linked into the tree.
    delete entry;
    CloseHandle(snapshot);
    return true;
}
