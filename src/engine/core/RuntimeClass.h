// Static class records: name, 32-bit id, parent, factory and the class index that
// travels on the wire. Every record of the class table is registered from one data
// table (ClassTable.cpp); a C++ class attaches itself to its record with the macros below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ClassFactory = void* (*)();

struct RuntimeClassManager;

struct RuntimeClass {
    // Registers with the process-wide manager.
    RuntimeClass(uint32_t id, const char* name, RuntimeClass* parent, ClassFactory factory);
    // Registers with `manager` (the class table while the manager is built; tests).
    RuntimeClass(RuntimeClassManager& manager, uint32_t id, const char* name, RuntimeClass* parent,
                 ClassFactory factory);
    virtual ~RuntimeClass();

    RuntimeClass(const RuntimeClass&) = delete;
    RuntimeClass& operator=(const RuntimeClass&) = delete;

    std::string name;
    uint32_t id;
    int32_t index;
    ClassFactory factory;
    RuntimeClass* next;
    RuntimeClass* parent;

    // The C++ class name of the table row ("ContextManager", "Asteroid::ConstructRpc").
    std::string className;
    // The table says objects of this class are created by class; the C++ class binds
    // the factory with QEL_IMPLEMENT_DYNAMIC.
    bool wantsFactory = false;

    // True when this record is `base` or derives from it through `parent`.
    bool isA(const RuntimeClass* base) const;
    // A new object through the factory; null when the class has none.
    void* create() const { return factory ? factory() : nullptr; }
};

struct RuntimeClassManager {
    // The process-wide manager, built on first use with every row of the class table
    // registered and the class array built.
    static RuntimeClassManager* getInstance();

    // An empty manager (tests); records join it through the manager constructor.
    RuntimeClassManager() = default;
    ~RuntimeClassManager();
    RuntimeClassManager(const RuntimeClassManager&) = delete;
    RuntimeClassManager& operator=(const RuntimeClassManager&) = delete;

    // Sorts all registered records by name and numbers them; a repeated name sets
    // bBadClasses. The indices do not depend on the order of registration.
    void buildClassArray();

    bool bBadClasses = false;
    std::vector<RuntimeClass*> classArray;
    RuntimeClass* head = nullptr;

    // Records this manager created and deletes (the class table rows).
    std::vector<std::unique_ptr<RuntimeClass>> ownedRecords;

    RuntimeClass* findByIndex(int32_t index) const; // null when out of range
    RuntimeClass* findById(uint32_t id) const;      // walk of the next list; null when unknown
    RuntimeClass* findByName(const std::string& registeredName) const;
    RuntimeClass* findByClassName(const std::string& className) const;
};

// The record of a table row by C++ class name; fatal when the table has no such row.
RuntimeClass* qelClassRecord(const char* className);
// Attaches a factory to the record of a table row (during static initialisation);
// fatal when the row is unknown or already has a factory.
bool qelBindFactory(const char* className, ClassFactory factory);

// In the class body: static record access and the virtual getClass.
#define QEL_DECLARE_CLASS(Cls)                                                                     \
public:                                                                                            \
    static RuntimeClass* staticClass();                                                            \
    RuntimeClass* getClass() const override;

// For root classes of a hierarchy (no virtual getClass to override).
#define QEL_DECLARE_ROOT_CLASS(Cls)                                                                \
public:                                                                                            \
    static RuntimeClass* staticClass();                                                            \
    virtual RuntimeClass* getClass() const;

// In the source: the record of row `Cls` without a factory.
#define QEL_IMPLEMENT_CLASS(Cls)                                                                   \
    RuntimeClass* Cls::staticClass() {                                                             \
        static RuntimeClass* record = qelClassRecord(#Cls);                                        \
        return record;                                                                             \
    }                                                                                              \
    RuntimeClass* Cls::getClass() const { return staticClass(); }

// The same, with a factory returning `new Cls`. `Ident` is any identifier unique in
// the source file, for nested classes whose name holds "::"
// (QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::AddChildRpc, QelBase_AddChildRpc)).
#define QEL_IMPLEMENT_DYNAMIC_NAMED(Cls, Ident)                                                    \
    QEL_IMPLEMENT_CLASS(Cls)                                                                       \
    static const bool qelFactoryBound_##Ident [[maybe_unused]] =                                   \
        qelBindFactory(#Cls, []() -> void* { return new Cls(); });

#define QEL_IMPLEMENT_DYNAMIC(Cls) QEL_IMPLEMENT_DYNAMIC_NAMED(Cls, Cls)
