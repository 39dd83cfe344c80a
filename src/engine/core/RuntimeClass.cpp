/*
 * Links class records into a manager's list and numbers them by sorted name. The first getInstance
 * call registers the class table and builds the array; after that, qelClassRecord finds rows by
 * C++ class name and qelBindFactory attaches factories to them. The finders other than findByIndex
 * walk the list and need no array.
 */
#include "engine/core/RuntimeClass.h"

#include <cstring>
#include <utility>

#include "engine/core/ClassTable.h"
#include "engine/core/ErrorManager.h"

RuntimeClass::RuntimeClass(uint32_t id, const char* name, RuntimeClass* parent, ClassFactory factory)
    : RuntimeClass(*RuntimeClassManager::getInstance(), id, name, parent, factory) {}

RuntimeClass::RuntimeClass(RuntimeClassManager& manager, uint32_t id, const char* name,
                           RuntimeClass* parent, ClassFactory factory)
    : name(name), id(id), index(-1), factory(factory), next(manager.head),
      // Root classes register with themselves as parent.
      parent(parent == this ? nullptr : parent) {
    // `next` took the old head in the initialiser list, so the newest record comes first. Its
    // index stays -1 until buildClassArray runs.
    manager.head = this;
}

RuntimeClass::~RuntimeClass() = default;

bool RuntimeClass::isA(const RuntimeClass* base) const {
    // A root's parent is stored as null, which ends the walk; a null base therefore gives false.
    for (const RuntimeClass* c = this; c; c = c->parent) {
        if (c == base) return true;
    }
    return false;
}

RuntimeClassManager* RuntimeClassManager::getInstance() {
    // Built on first use, so records and factories may be looked up from any static
    // initialiser whatever the order of the translation units.
    static RuntimeClassManager* const instance = [] {
        static RuntimeClassManager manager;
        // The table gets the manager passed in because calling getInstance from here would
        // re-enter the initialisation of `instance`, which is undefined behaviour.
        registerClassTable(manager);
        manager.buildClassArray();
        return &manager;
    }();
    return instance;
}

RuntimeClassManager::~RuntimeClassManager() = default;

namespace {

// Byte-wise as unsigned bytes over the shorter length, then the shorter name first.
int compareClassNames(const std::string& a, const std::string& b) {
    size_t common = a.size() < b.size() ? a.size() : b.size();
    // "Ab" and "Abc" agree over two bytes, so the length decides and "Ab" comes first. "Z" (0x5A)
    // sorts before "a" (0x61).
    int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (c != 0) return c;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

void RuntimeClassManager::buildClassArray() {
    classArray.clear();
    for (RuntimeClass* c = head; c; c = c->next) classArray.push_back(c);

    const size_t count = classArray.size();
    // A selection sort. `i + 1 < count` also holds up for an empty array, where the unsigned
    // `count - 1` would wrap.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t smallest = i;
        for (size_t j = i + 1; j < count; ++j) {
            int c = compareClassNames(classArray[j]->name, classArray[smallest]->name);
            // Each pass compares the smallest name with the rest, so a repeat is noticed at the
            // latest when that name is placed: for b, a, a the first pass picks the first a and
            // then meets the second. The flag is not cleared by a rebuild.
            if (c == 0) {
                bBadClasses = true;
            } else if (c < 0) {
                smallest = j;
            }
        }
        std::swap(classArray[i], classArray[smallest]);
    }
    // Numbered only after sorting, so that index and array position agree, as findByIndex
    // requires.
    for (size_t i = 0; i < count; ++i) classArray[i]->index = static_cast<int32_t>(i);
}

RuntimeClass* RuntimeClassManager::findByIndex(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= classArray.size()) return nullptr;
    return classArray[static_cast<size_t>(index)];
}

RuntimeClass* RuntimeClassManager::findById(uint32_t id) const {
    for (RuntimeClass* c = head; c; c = c->next) {
        if (c->id == id) return c;
    }
    return nullptr;
}

RuntimeClass* RuntimeClassManager::findByName(const std::string& registeredName) const {
    for (RuntimeClass* c = head; c; c = c->next) {
        if (c->name == registeredName) return c;
    }
    return nullptr;
}

RuntimeClass* RuntimeClassManager::findByClassName(const std::string& className) const {
    for (RuntimeClass* c = head; c; c = c->next) {
        if (c->className == className) return c;
    }
    return nullptr;
}

RuntimeClass* qelClassRecord(const char* className) {
    RuntimeClass* record = RuntimeClassManager::getInstance()->findByClassName(className);
    if (!record) qelFatalError("Class '%s' is not in the class table.", className);
    return record;
}

bool qelBindFactory(const char* className, ClassFactory factory) {
    RuntimeClass* record = qelClassRecord(className);
    // Binding the same function again is accepted; only a different one is fatal.
    if (record->factory && record->factory != factory) {
        qelFatalError("Class '%s' has two factories.", className);
    }
    record->factory = factory;
    // The result lets the macro initialise a static bool with this call, which makes the binding
    // run during static initialisation.
    return true;
}
