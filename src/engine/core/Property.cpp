/*
 * Binds member variables to named properties that can move them through a Packet or convert them
 * to and from text. A property keeps only the address of its member, so serialize() and
 * fromString() act directly on the owning object, which must still exist when they run. Text that
 * does not parse leaves the member as it was. Containers call serialize() on their children in
 * list order, while pointer properties add a class check and look up resources and live objects by
 * way of theQel.
 */
#include "engine/core/Property.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"

QEL_IMPLEMENT_CLASS(Property)
QEL_IMPLEMENT_CLASS(PropertyInt)
QEL_IMPLEMENT_CLASS(PropertyFloat)
QEL_IMPLEMENT_CLASS(PropertyDouble)
QEL_IMPLEMENT_CLASS(PropertyBool)
QEL_IMPLEMENT_CLASS(PropertyBYTE)
QEL_IMPLEMENT_CLASS(PropertyDWORD)
QEL_IMPLEMENT_CLASS(PropertyUColor)
QEL_IMPLEMENT_CLASS(PropertyUString)
QEL_IMPLEMENT_CLASS(PropertyPointer)
QEL_IMPLEMENT_CLASS(PropertyContainer)

namespace {

// Text is read as scanf's "%d", "%x", "%f" and "%lf" read it (leading blanks, then
// the longest number), but a value the variable cannot hold does not parse.
bool parseDecimal(const std::string& text, int32_t& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    // Parsing in 64 bits lets the range test see values that int32_t cannot hold: "2147483648" is
    // rejected instead of wrapping. No digits leaves end at start, and text after the number is
    // ignored, so "12abc" gives 12.
    if (end == start || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

bool parseHex(const std::string& text, unsigned long long limit, unsigned long long& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, 16);
    if (end == start || errno == ERANGE) return false;
    // "-1" reads as the all-ones value of the variable, as scanf gives it.
    const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                               : static_cast<unsigned long long>(v);
    // The limit applies to the size without its sign. With limit 0xFFFFFFFF, "100000000" is
    // refused, while "-1" has magnitude 1 and becomes (0 - 1) & 0xFFFFFFFF = 0xFFFFFFFF.
    if (magnitude > limit) return false;
    out = v < 0 ? (0ull - magnitude) & limit : magnitude;
    return true;
}

// An address above 32 bits does not fit strtoll's range; pointers are read unsigned.
bool parseAddress(const std::string& text, unsigned long long& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(start, &end, 16);
    if (end == start || errno == ERANGE) return false;
    out = v;
    return true;
}

// "%.9lf", then trailing zeros after the point removed, keeping one digit after it.
std::string trimmedReal(double value) {
    std::string text = format("%.9lf", value);
    // Without a point, as for infinity or NaN, the text stays as printed. Otherwise 0.5 goes from
    // "0.500000000" to "0.5", and 2 from "2.000000000" through "2." to "2.0".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text += '0';
    }
    return text;
}

QelBase* findResource(const std::string& name) {
    if (!theQel || !theQel->resourceManager) return nullptr;
    return theQel->resourceManager->find(name, false);
}

std::string resourceName(const QelBase* resource) {
    // An empty result means that there is no name to show, and PropertyPointer::toString() then
    // falls back to "NULL" or the address.
    if (!resource || !theQel || !theQel->resourceManager) return std::string();
    return theQel->resourceManager->nameOf(resource);
}

// The live object at that address, if there is one.
QelBase* liveObjectAt(unsigned long long address) {
    if (!theQel) return nullptr;
    // The typed number is only compared with the addresses of registered objects and never
    // dereferenced, so a wrong number costs one walk of the list and yields null.
    for (BasicLink* l = theQel->liveObjects.firstChild; l; l = l->next) {
        QelBase* owner = static_cast<LiveObjectLink*>(l)->owner;
        if (reinterpret_cast<uintptr_t>(owner) == address) return owner;
    }
    return nullptr;
}

} // namespace

Property::Property(const std::string& name_, uint32_t flags_) : flags(flags_), name(name_) {}

// The base versions do nothing, so a type that overrides no fromString(), such as PropertyBool,
// ignores text.
void Property::serialize(Packet&) {}
std::string Property::toString() const { return std::string(); }
void Property::fromString(const std::string&) {}

PropertyInt::PropertyInt(const std::string& name_, uint32_t flags_, int32_t* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyInt::serialize(Packet& packet) {
    if (flags & UNSIGNED) {
        // The whole 32 bits travel, so a negative value comes back unchanged.
        uint32_t u = uint32_t(*member);
        packet.doUInt(u);
        *member = int32_t(u);
    } else {
        packet.doInt(*member);
    }
}

std::string PropertyInt::toString() const { return format("%d", *member); }

void PropertyInt::fromString(const std::string& text) {
    int32_t v;
    if (parseDecimal(text, v)) *member = v;
}

PropertyFloat::PropertyFloat(const std::string& name_, uint32_t flags_, float* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyFloat::serialize(Packet& packet) {
    // Without FLOAT16 the four bytes of the float travel as they are, with no loss of precision.
    if (flags & FLOAT16) packet.doFloat16(*member);
    else packet.doBytes(member, 4);
}

std::string PropertyFloat::toString() const { return trimmedReal(*member); }

void PropertyFloat::fromString(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const float v = std::strtof(start, &end);
    if (end != start) *member = v;
}

PropertyDouble::PropertyDouble(const std::string& name_, uint32_t flags_, double* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyDouble::serialize(Packet& packet) {
    if (flags & FLOAT16) {
        float f = float(*member);
        packet.doFloat16(f);
        // The packet works on a float copy. Copying it back only when reading keeps a write from
        // rounding the object's own double to float precision.
        if (!packet.bWriting) *member = f;
    } else {
        packet.doDoubleAsFloat(*member);
    }
}

std::string PropertyDouble::toString() const { return trimmedReal(*member); }

void PropertyDouble::fromString(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end != start) *member = v;
}

PropertyBool::PropertyBool(const std::string& name_, uint32_t flags_, bool* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyBool::serialize(Packet& packet) { packet.doBool(*member); }
std::string PropertyBool::toString() const { return *member ? "1" : "0"; }

PropertyBYTE::PropertyBYTE(const std::string& name_, uint32_t flags_, uint8_t* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyBYTE::serialize(Packet& packet) { packet.doBytes(member, 1); }
std::string PropertyBYTE::toString() const { return format("%d", int(*member)); }

void PropertyBYTE::fromString(const std::string& text) {
    int32_t v;
    // Only the low eight bits are kept: "300" stores 44 and "-1" stores 255.
    if (parseDecimal(text, v)) *member = uint8_t(v & 0xFF);
}

PropertyDWORD::PropertyDWORD(const std::string& name_, uint32_t flags_, uint32_t* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyDWORD::serialize(Packet& packet) { packet.doRawDWORD(*member); }
// Eight hex digits with leading zeros, so 255 shows as "000000ff"; fromString() reads the same
// form back.
std::string PropertyDWORD::toString() const { return format("%08x", *member); }

void PropertyDWORD::fromString(const std::string& text) {
    unsigned long long v;
    if (parseHex(text, 0xFFFFFFFFull, v)) *member = uint32_t(v);
}

PropertyUColor::PropertyUColor(const std::string& name_, uint32_t flags_, uint32_t* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyUColor::serialize(Packet& packet) { packet.doRawDWORD(*member); }
std::string PropertyUColor::toString() const { return format("%08x", *member); }

void PropertyUColor::fromString(const std::string& text) {
    unsigned long long v;
    if (parseHex(text, 0xFFFFFFFFull, v)) *member = uint32_t(v);
}

PropertyUString::PropertyUString(const std::string& name_, uint32_t flags_, std::string* member_)
    : Property(name_, flags_), member(member_) {}

void PropertyUString::serialize(Packet& packet) { packet.doUString(*member, -1); }
std::string PropertyUString::toString() const { return *member; }
void PropertyUString::fromString(const std::string& text) { *member = text; }

// The public template constructor delegates here with the load and store functions for the
// member's real type. They are needed because the member address is held as void*, which no longer
// tells which class the pointer has.
PropertyPointer::PropertyPointer(const std::string& name_, uint32_t flags_, void* member_,
                                 RuntimeClass* expectedClass_, Load load_, Store store_)
    : Property(name_, flags_), member(member_), expectedClass(expectedClass_), load(load_),
      store(store_) {}

void PropertyPointer::serialize(Packet& packet) {
    // When writing, this is the pointer to send; when reading, the packet call replaces it. The
    // RESOURCE flag selects the encoding, so writer and reader must agree on it.
    QelBase* value = load(member);
    if (flags & RESOURCE) packet.doResourcePointer2(value);
    else packet.doPointer2(value);
    // The store doubles as the class test: its dynamic_cast fails for an object of the wrong class
    // and leaves null in the member. Null itself skips the test, since it fits any pointer type.
    if (!packet.bWriting && value && !store(member, value)) {
        // An object of another class than the member's.
        packet.fail();
        value = nullptr;
    }
    // Goes through the virtual setValue() even after a successful store, and also when writing, so
    // an override gets the value in both directions.
    setValue(value);
}

std::string PropertyPointer::toString() const {
    QelBase* value = load(member);
    // The name is preferred to the address because fromString() looks names up first.
    const std::string resource = resourceName(value);
    if (!resource.empty()) return resource;
    if (!value) return "NULL";
    return format("%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)));
}

void PropertyPointer::fromString(const std::string& text) {
    // Names win over numbers: a resource whose name looks like hex digits is found here before the
    // text is read as an address.
    if (QelBase* resource = findResource(text)) {
        setValue(resource);
        return;
    }
    unsigned long long address;
    if (!parseAddress(text, address)) return;
    // Zero is how null is entered. It needs its own case because the small-value test below would
    // drop it.
    if (address == 0) {
        setValue(nullptr);
        return;
    }
    // Small values are never addresses; a larger one is taken only when it is the
    // address of a live object, so a typing error cannot plant a wild pointer.
    if (address <= 0xFFFF) return;
    if (QelBase* object = liveObjectAt(address)) setValue(object);
}

// The result of store is not needed here: an object of the wrong class simply leaves the member
// null.
void PropertyPointer::setValue(QelBase* value) { store(member, value); }

PropertyContainer::PropertyContainer(const std::string& name_, uint32_t flags_)
    : Property(name_, flags_) {}

void PropertyContainer::serialize(Packet& packet) {
    // Neither names nor a count are written, so both ends must build the same children in the same
    // order with the same flags, or later fields are read from the wrong place. A nested container
    // recurses through its own serialize(), and links that are not properties are passed over.
    for (BasicLink* l = firstChild; l; l = l->next) {
        Property* child = dynamic_cast<Property*>(l);
        if (!child || (child->flags & (NOTSERIALIZED | SKIPPED))) continue;
        child->serialize(packet);
    }
}

std::string PropertyContainer::toString() const { return firstChild ? "..." : "(empty)"; }

namespace {
// The new property is linked into the list and also returned, so the caller can still adjust it,
// for example by changing its flags before the first serialisation.
template <class P, class M>
P* addProperty(BasicLink* list, const std::string& name, uint32_t flags, M& member) {
    P* p = new P(name, flags, &member);
    list->append(p);
    return p;
}
} // namespace

PropertyInt* addPropertyInt(BasicLink* list, const std::string& name, int32_t& member) {
    // Flags 0 sends the value through the signed path; UNSIGNED has to be set on the returned
    // property.
    return addProperty<PropertyInt>(list, name, 0, member);
}
PropertyFloat* addPropertyFloat(BasicLink* list, const std::string& name, float& member) {
    // FLOAT16 is the default here, so values arrive rounded to half precision. Clear the flag on
    // the returned property where the full float must survive.
    return addProperty<PropertyFloat>(list, name, Property::FLOAT16, member);
}
PropertyDouble* addPropertyDouble(BasicLink* list, const std::string& name, double& member) {
    return addProperty<PropertyDouble>(list, name, Property::FLOAT16, member);
}
PropertyBool* addPropertyBool(BasicLink* list, const std::string& name, bool& member) {
    return addProperty<PropertyBool>(list, name, 0, member);
}
PropertyDWORD* addPropertyDWORD(BasicLink* list, const std::string& name, uint32_t& member) {
    // The text form of this one is hexadecimal, unlike that of addPropertyInt(): "10" sets 16.
    return addProperty<PropertyDWORD>(list, name, 0, member);
}
