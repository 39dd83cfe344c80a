// Properties: named, typed bindings to one member variable of an object. A class
// lists its replicated fields and remote-call arguments as properties, and the tree
// of them writes or reads the object through a Packet and shows or sets a field as
// text. A PropertyContainer holds nested properties as its children.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"

class Packet;

class Property : public QelBase {
    QEL_DECLARE_CLASS(Property)
public:
    enum Flags : uint32_t {
        NOTSERIALIZED = 0x01, // a container does not serialise it
        SKIPPED = 0x02,       // also skipped by a container; only together with 0x01
        FLOAT16 = 0x04,       // a float or double travels as a 16-bit float
        RESOURCE = 0x20,      // a pointer is a resource, sent by its resource name
        UNSIGNED = 0x40,      // an int travels as an unsigned variable-length integer
    };

    Property(const std::string& name, uint32_t flags);

    virtual void serialize(Packet& packet);
    virtual std::string toString() const;
    virtual void fromString(const std::string& text);

    uint32_t flags;
    std::string name;
};

class PropertyInt : public Property {
    QEL_DECLARE_CLASS(PropertyInt)
public:
    PropertyInt(const std::string& name, uint32_t flags, int32_t* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    int32_t* member;
};

class PropertyFloat : public Property {
    QEL_DECLARE_CLASS(PropertyFloat)
public:
    PropertyFloat(const std::string& name, uint32_t flags, float* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    float* member;
};

class PropertyDouble : public Property {
    QEL_DECLARE_CLASS(PropertyDouble)
public:
    PropertyDouble(const std::string& name, uint32_t flags, double* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    double* member;
};

// Shown as "1" or "0"; not set from text.
class PropertyBool : public Property {
    QEL_DECLARE_CLASS(PropertyBool)
public:
    PropertyBool(const std::string& name, uint32_t flags, bool* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    bool* member;
};

class PropertyBYTE : public Property {
    QEL_DECLARE_CLASS(PropertyBYTE)
public:
    PropertyBYTE(const std::string& name, uint32_t flags, uint8_t* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    uint8_t* member;
};

class PropertyDWORD : public Property {
    QEL_DECLARE_CLASS(PropertyDWORD)
public:
    PropertyDWORD(const std::string& name, uint32_t flags, uint32_t* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    uint32_t* member;
};

// A 32-bit ARGB colour.
class PropertyUColor : public Property {
    QEL_DECLARE_CLASS(PropertyUColor)
public:
    PropertyUColor(const std::string& name, uint32_t flags, uint32_t* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    uint32_t* member;
};

class PropertyUString : public Property {
    QEL_DECLARE_CLASS(PropertyUString)
public:
    PropertyUString(const std::string& name, uint32_t flags, std::string* member);
    void serialize(Packet& packet) override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::string* member;
};

// A pointer to an object (sent by object id) or, with RESOURCE, to a resource (sent
// by its name). A member typed T* only ever receives an object of class T: anything
// else read from a packet fails the packet and stores null.
class PropertyPointer : public Property {
    QEL_DECLARE_CLASS(PropertyPointer)
public:
    // `member` is the address of a pointer to QelBase or to one of its subclasses.
    template <class T>
    PropertyPointer(const std::string& name, uint32_t flags, T** member, RuntimeClass* expectedClass)
        : PropertyPointer(name, flags, static_cast<void*>(member), expectedClass, &loadAs<T>,
                          &storeAs<T>) {}

    void serialize(Packet& packet) override;
    std::string toString() const override;
    // A registered resource name; else "%x": 0 sets null, the address of a live object
    // sets it, anything else is ignored.
    void fromString(const std::string& text) override;
    // Stores the value into the bound variable (null when it is not of the member's class).
    virtual void setValue(QelBase* value);

    QelBase* getValue() const { return load(member); }

    void* member;
    RuntimeClass* expectedClass;

private:
    using Load = QelBase* (*)(void*);
    using Store = bool (*)(void*, QelBase*);
    PropertyPointer(const std::string& name, uint32_t flags, void* member, RuntimeClass* expectedClass,
                    Load load, Store store);

    template <class T>
    static QelBase* loadAs(void* member) {
        return *static_cast<T**>(member);
    }
    // False when the value is not a T (null is stored then).
    template <class T>
    static bool storeAs(void* member, QelBase* value) {
        T* typed = value ? dynamic_cast<T*>(value) : nullptr;
        *static_cast<T**>(member) = typed;
        return typed || !value;
    }

    Load load;
    Store store;
};

// Serialises its children in order, skipping those flagged NOTSERIALIZED or SKIPPED.
class PropertyContainer : public Property {
    QEL_DECLARE_CLASS(PropertyContainer)
public:
    PropertyContainer(const std::string& name, uint32_t flags);
    void serialize(Packet& packet) override;
    // "(empty)" without children, else "...".
    std::string toString() const override;
};

// Each adder creates one property bound to `member` and appends it to `list` (any
// list head, normally a PropertyContainer).
PropertyInt* addPropertyInt(BasicLink* list, const std::string& name, int32_t& member);
PropertyFloat* addPropertyFloat(BasicLink* list, const std::string& name, float& member); // FLOAT16
PropertyDouble* addPropertyDouble(BasicLink* list, const std::string& name, double& member); // FLOAT16
PropertyBool* addPropertyBool(BasicLink* list, const std::string& name, bool& member);
PropertyDWORD* addPropertyDWORD(BasicLink* list, const std::string& name, uint32_t& member);
// A pointer property (flags 0) whose expected class is T's record ("QelBase" for a
// QelBase* member).
template <class T>
PropertyPointer* addPropertyPointer(BasicLink* list, const std::string& name, T*& member) {
    auto* p = new PropertyPointer(name, 0, &member, T::staticClass());
    list->append(p);
    return p;
}
