// Properties: what each kind writes to a packet, its text forms both ways, pointer
// properties by object id and by resource name, and what a container writes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/net/NetRole.h"
#include "support/TestRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly getLength() bytes, so comparing the result with a literal byte list checks both
// content and length.
Bytes written(const Packet& p) { return Bytes(p.buffer, p.buffer + p.getLength()); }

class PropertyTest : public ::testing::Test {
protected:
    test::TestRoot root;
};

// The second argument of each property is its flags. The children with bit 1 set (flags 3 and 1)
// are skipped, so of the four only state, with flags 0, reaches the packet, and its value 5 fits
// in the single byte 0x05.
TEST_F(PropertyTest, ContainerWritesOnlyTheSerialisedChildren) {
    int32_t state = 5, stateGoto = 9;
    double stateLeft = 1.5;
    int32_t objectUID = 44;
    PropertyContainer c("StateBase", 0);
    c.append(new PropertyInt("objectUID", 3, &objectUID));
    c.append(new PropertyInt("state", 0, &state));
    c.append(new PropertyDouble("stateLeft", 1, &stateLeft));
    c.append(new PropertyInt("stateGoto", 1, &stateGoto));

    Packet p;
    c.serialize(p);
    EXPECT_EQ(written(p), (Bytes{0x05}));

    // serialize works in both directions: after rewindToRead the same call loads the members from
    // the packet. They are zeroed first so that a 5 in state can only have come from the packet,
    // while a skipped member stays at 0.
    p.rewindToRead();
    state = stateGoto = objectUID = 0;
    stateLeft = 0;
    c.serialize(p);
    EXPECT_EQ(state, 5);
    EXPECT_EQ(stateGoto, 0);
    EXPECT_EQ(objectUID, 0);
    EXPECT_EQ(stateLeft, 0.0);
}

// A nested container is written in place, when its turn among the children comes. The exact three
// bytes also show that it adds no count, name or end mark of its own, so reader and writer must
// build the same tree in the same order.
TEST_F(PropertyTest, NestedContainersWriteInChildOrder) {
    int32_t a = 1, b = 2, c = 3;
    PropertyContainer outer("outer", 0);
    addPropertyInt(&outer, "a", a);
    auto* inner = new PropertyContainer("inner", 0);
    outer.append(inner);
    addPropertyInt(inner, "b", b);
    addPropertyInt(&outer, "c", c);

    Packet p;
    outer.serialize(p);
    EXPECT_EQ(written(p), (Bytes{1, 2, 3}));
}

// What each kind puts into a packet, and that a reader gets the value back.
struct WireCase {
    const char* what;
    std::function<Property*(void*)> make; // binds a property to the storage given
    std::function<void(void*)> set;      // the writer's value
    // Compares two storages as values of the case's own type, not byte by byte.
    std::function<bool(void*, void*)> same;
    // The exact encoding expected. A round trip alone would still pass if writer and reader
    // changed their format together.
    Bytes bytes;
};

// Hides T behind void* so that cases of different types fit in one table. Each lambda casts back
// to the T it was built with, so make, set and same must only get storage that holds a T. Callers
// name T explicitly because it cannot be deduced from a lambda passed as a std::function.
template <class T>
WireCase wire(const char* what, std::function<Property*(T*)> make, T value, Bytes bytes) {
    return WireCase{what, [make](void* m) { return make(static_cast<T*>(m)); },
                    [value](void* m) { *static_cast<T*>(m) = value; },
                    [](void* a, void* b) { return *static_cast<T*>(a) == *static_cast<T*>(b); }, bytes};
}

class PropertyWireTest : public PropertyTest, public ::testing::WithParamInterface<WireCase> {};

// Raw storage for the scalar kinds of the table.
struct Storage {
    // Large and aligned enough for a double, the widest type in the table. No constructor runs on
    // these bytes, so a type such as std::string cannot be tested through them.
    alignas(8) unsigned char bytes[16];
};

TEST_P(PropertyWireTest, WritesTheEncodingAndReadsItBack) {
    const WireCase& c = GetParam();
    // Both start zeroed and every value in the table is nonzero, so a reader that stores nothing
    // fails the comparison at the end.
    Storage in{}, out{};
    c.set(in.bytes);

    std::unique_ptr<Property> writer(c.make(in.bytes));
    Packet p;
    writer->serialize(p);
    EXPECT_EQ(written(p), c.bytes);

    p.rewindToRead();
    // A second property with the same flags but bound to other storage, so the value can reach out
    // only through the packet.
    std::unique_ptr<Property> reader(c.make(out.bytes));
    reader->serialize(p);
    EXPECT_TRUE(c.same(in.bytes, out.bytes));
    // Reading must use up just what was written; a reader that took fewer bytes would put every
    // later property in a packet out of step.
    EXPECT_TRUE(p.isExhausted());
    EXPECT_FALSE(p.isFailed());
}

// Flag 0x40 selects the unsigned integer form with seven value bits a byte, low group first: 300
// is 44 + 2 * 128, giving 0xAC (44 plus the continuation bit) and 0x02. The signed form keeps six
// value bits in its first byte, so 300 is 44 + 4 * 64 and the second byte is 0x04. An unsigned -1
// has all 32 bits set and needs five bytes. Flag 4 sends a 16-bit float, and a double without it
// still shrinks to 32 bits. The real values chosen are exact in 16 bits, so comparing with ==
// works.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyWireTest,
    ::testing::Values(
        wire<int32_t>("int unsigned", [](int32_t* m) { return new PropertyInt("n", 0x40, m); }, 300,
                      {0xAC, 0x02}),
        wire<int32_t>("int signed", [](int32_t* m) { return new PropertyInt("n", 0, m); }, 300,
                      {0xAC, 0x04}),
        wire<int32_t>("int unsigned negative", [](int32_t* m) { return new PropertyInt("n", 0x40, m); },
                      -1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
        wire<float>("float raw", [](float* m) { return new PropertyFloat("f", 0, m); }, 1.0f,
                    {0x00, 0x00, 0x80, 0x3F}),
        wire<float>("float16", [](float* m) { return new PropertyFloat("f", 4, m); }, 1.0f, {0x00, 0x3C}),
        wire<double>("double as float", [](double* m) { return new PropertyDouble("d", 0, m); }, 0.5,
                     {0x00, 0x00, 0x00, 0x3F}),
        wire<double>("double16", [](double* m) { return new PropertyDouble("d", 4, m); }, 0.5,
                     {0x00, 0x38}),
        wire<bool>("bool", [](bool* m) { return new PropertyBool("b", 0, m); }, true, {0x01}),
        wire<uint8_t>("byte", [](uint8_t* m) { return new PropertyBYTE("y", 0, m); }, 0xAB, {0xAB}),
        wire<uint32_t>("dword", [](uint32_t* m) { return new PropertyDWORD("w", 0, m); }, 0x11223344u,
                       {0x44, 0x33, 0x22, 0x11}),
        wire<uint32_t>("colour", [](uint32_t* m) { return new PropertyUColor("color", 0, m); },
                       0xFF102030u, {0x30, 0x20, 0x10, 0xFF})),
    [](const ::testing::TestParamInfo<WireCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must stay unique after the spaces are replaced. The cast is needed because isalnum
        // is undefined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The 2 is the length prefix. It grows with the text: the 12-character resource name in
// ObjectsTravelByIdAndResourcesByName needs only one byte.
TEST_F(PropertyTest, StringPropertyHasNoLengthLimit) {
    std::string text(600, 'k'), back;
    PropertyUString w("name", 0, &text), r("name", 0, &back);
    Packet p;
    w.serialize(p);
    EXPECT_EQ(p.getLength(), 2 + 600);
    p.rewindToRead();
    r.serialize(p);
    EXPECT_EQ(back, text);
}

// Between 2 and 4 a 16-bit float has steps of 1/512. 3.14159 * 512 is about 1608.49, which rounds
// to 1608, and 1608 / 512 is 3.140625. The writer's own member must not be rounded along the way,
// so after a transfer the two sides may differ slightly.
TEST_F(PropertyTest, DoubleWithFlag4KeepsTheWritersValueAndGivesTheReaderTheRoundedOne) {
    double d = 3.14159, back = 0;
    PropertyDouble w("timeInState", 4, &d), r("timeInState", 4, &back);
    Packet p;
    w.serialize(p);
    EXPECT_EQ(d, 3.14159);
    p.rewindToRead();
    r.serialize(p);
    EXPECT_EQ(back, 3.140625);
}

// --- Text -------------------------------------------------------------------------

struct TextCase {
    // Called in the test body, so the property is built while the fixture's root exists and not
    // when the table is set up.
    std::function<std::string()> show;
    std::string expected;
};

class PropertyToStringTest : public PropertyTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PropertyToStringTest, ShowsTheValue) { EXPECT_EQ(GetParam().show(), GetParam().expected); }

// P is named by the caller and T is deduced from the value, so the argument must have exactly the
// type P points to; hence uint8_t(200) and 0xABu in the table.
template <class P, class T>
TextCase shown(T value, uint32_t flags, std::string expected) {
    return TextCase{[value, flags]() {
                        // A property keeps a pointer to its value, so it needs a modifiable local
                        // that outlives it; the captured value is const inside the lambda.
                        T v = value;
                        P p("x", flags, &v);
                        return p.toString();
                    },
                    expected};
}

// Real numbers lose their trailing zeros but keep one digit after the point, as in "3.0". DWORD
// and colour values show as eight lower-case hex digits, padded with zeros, while a BYTE shows in
// decimal.
INSTANTIATE_TEST_SUITE_P(
    Forms, PropertyToStringTest,
    ::testing::Values(shown<PropertyFloat>(3.0f, 0, "3.0"), shown<PropertyFloat>(1.25f, 4, "1.25"),
                      shown<PropertyFloat>(-0.5f, 0, "-0.5"),
                      // The nine-digit form keeps digits that are not zeros.
                      shown<PropertyFloat>(0.1f, 0, "0.100000001"),
                      shown<PropertyDouble>(0.1, 4, "0.1"), shown<PropertyDouble>(2.0, 0, "2.0"),
                      shown<PropertyDouble>(-1234.5, 0, "-1234.5"), shown<PropertyInt>(-42, 0, "-42"),
                      shown<PropertyBYTE>(uint8_t(200), 0, "200"),
                      shown<PropertyDWORD>(0xABu, 0, "000000ab"),
                      shown<PropertyUColor>(0xFF00FF00u, 0, "ff00ff00"),
                      shown<PropertyBool>(true, 0, "1"), shown<PropertyBool>(false, 0, "0"),
                      shown<PropertyUString>(std::string("hello"), 0, "hello"),
                      TextCase{[] { return PropertyContainer("c", 0).toString(); }, "(empty)"},
                      TextCase{[] {
                                   // A container's text tells only whether it has children, not
                                   // what they hold.
                                   PropertyContainer c("c", 0);
                                   int32_t v = 0;
                                   addPropertyInt(&c, "v", v);
                                   return c.toString();
                               },
                               "..."},
                      TextCase{[] { return Property("base", 0).toString(); }, ""}));

struct ParseCase {
    std::function<std::string(const std::string&)> setAndShow; // starts from a known value
    std::string text;
    std::string expected;
};

class PropertyFromStringTest : public PropertyTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(PropertyFromStringTest, StoresOnlyWhatParses) {
    EXPECT_EQ(GetParam().setAndShow(GetParam().text), GetParam().expected) << "from \"" << GetParam().text
                                                                            << "\"";
}

// Builds a function that parses into a fresh copy of start and shows the result. Text that is
// refused therefore shows start again, and expected strings are in toString's form: "ff" comes
// back as "000000ff".
template <class P, class T>
std::function<std::string(const std::string&)> parsedFrom(T start) {
    return [start](const std::string& text) {
        T v = start;
        P p("x", 0, &v);
        p.fromString(text);
        return p.toString();
    };
}

// Integers skip leading blanks and stop at the first character that does not fit, so "  -3x" gives
// -3. A number too large for 32 bits leaves the old value, but a BYTE keeps the low eight bits:
// 300 - 256 is 44. DWORD text is read as hex with or without 0x; "-1" wraps to ffffffff, and the
// nine digits of "123456789" are too many and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, PropertyFromStringTest,
    ::testing::Values(ParseCase{parsedFrom<PropertyInt>(7), "17", "17"},
                      ParseCase{parsedFrom<PropertyInt>(7), "  -3x", "-3"},
                      ParseCase{parsedFrom<PropertyInt>(7), "abc", "7"},
                      ParseCase{parsedFrom<PropertyInt>(7), "99999999999", "7"},
                      ParseCase{parsedFrom<PropertyFloat>(1.0f), "2.5", "2.5"},
                      ParseCase{parsedFrom<PropertyFloat>(1.0f), "x", "1.0"},
                      ParseCase{parsedFrom<PropertyDouble>(1.0), "-0.125", "-0.125"},
                      ParseCase{parsedFrom<PropertyDouble>(1.0), "", "1.0"},
                      ParseCase{parsedFrom<PropertyBYTE>(uint8_t(1)), "300", "44"},
                      ParseCase{parsedFrom<PropertyBYTE>(uint8_t(1)), "q", "1"},
                      ParseCase{parsedFrom<PropertyDWORD>(5u), "ff", "000000ff"},
                      ParseCase{parsedFrom<PropertyDWORD>(5u), "0x10", "00000010"},
                      ParseCase{parsedFrom<PropertyDWORD>(5u), "-1", "ffffffff"},
                      ParseCase{parsedFrom<PropertyDWORD>(5u), "123456789", "00000005"},
                      ParseCase{parsedFrom<PropertyUColor>(5u), "80FFFFFF", "80ffffff"},
                      ParseCase{parsedFrom<PropertyUColor>(5u), "zz", "00000005"},
                      ParseCase{parsedFrom<PropertyBool>(true), "0", "1"},
                      ParseCase{parsedFrom<PropertyUString>(std::string("a")), "b c", "b c"}));

// --- Pointers ---------------------------------------------------------------------

class Special : public QelBase {};

class PropertyPointerTest : public PropertyTest {
protected:
    // Gives the two objects different identities: coin is known by a resource name, obj by an id
    // in the role's map. The tests rely on coin having no id set here and on obj having no name.
    void SetUp() override {
        root.root->resourceManager = new ResourceManager();
        root.root->resourceManager->addResource("gfx/coin.tga", &coin);
        role = std::make_unique<NetRole>(true);
        obj.objectUID = 12;
        // The key must equal obj.objectUID, since the id written for a pointer is looked up here
        // when it is read back.
        role->objectMap[12] = &obj;
    }
    // obj is taken out of the role while the role still exists. The manager pointer is cleared
    // after the delete because the root belongs to the base fixture and is destroyed later than
    // this.
    void TearDown() override {
        role->unregisterObject(&obj);
        role.reset();
        delete root.root->resourceManager;
        root.root->resourceManager = nullptr;
    }
    QelBase coin;
    QelBase obj;
    std::unique_ptr<NetRole> role;
};

// toString has three forms, chosen by the target: NULL, the resource name if it has one, otherwise
// its address in hex. fromString accepts a name or an address, and takes 0 for null.
TEST_F(PropertyPointerTest, TextForms) {
    QelBase* target = nullptr;
    PropertyPointer p("obj", 0, &target, QelBase::staticClass());
    EXPECT_EQ(p.toString(), "NULL");
    target = &coin;
    EXPECT_EQ(p.toString(), "gfx/coin.tga");
    target = &obj;
    const std::string address = p.toString();
    EXPECT_EQ(address, format("%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&obj))));

    p.fromString("1234"); // a small number is never an address
    EXPECT_EQ(target, &obj);
    p.fromString("0");
    EXPECT_EQ(target, nullptr);
    p.fromString(address); // the address of a live object
    EXPECT_EQ(target, &obj);
    p.fromString("gfx/coin.tga");
    EXPECT_EQ(target, &coin);
}

TEST_F(PropertyPointerTest, AnAddressThatIsNoLiveObjectIsIgnored) {
    QelBase* target = &obj;
    PropertyPointer p("obj", 0, &target, QelBase::staticClass());
    // One byte past the start of coin: as large as a real address, yet not where any object
    // begins, so it tests the search for live objects and not the check for small numbers.
    const uintptr_t gone = reinterpret_cast<uintptr_t>(&coin) + 1;
    p.fromString(format("%lx", static_cast<unsigned long>(gone)));
    EXPECT_EQ(target, &obj);
    // Neither an address nor a known resource name. Bad text leaves the pointer as it was, unlike
    // a bad id or name in a packet, which sets it to null.
    p.fromString("not a number");
    EXPECT_EQ(target, &obj);
}

TEST_F(PropertyPointerTest, ObjectsTravelByIdAndResourcesByName) {
    QelBase* object = &obj;
    QelBase* resource = &coin;
    PropertyContainer c("c", 0);
    addPropertyPointer(&c, "obj", object);
    c.append(new PropertyPointer("pSkin", Property::RESOURCE, &resource, QelBase::staticClass()));

    Packet p;
    c.serialize(p);
    // One byte for id 12, one for the length of the name and 12 for "gfx/coin.tga". The RESOURCE
    // flag decides which form is used, so both ends must set it alike.
    EXPECT_EQ(p.getLength(), 1 + 1 + 12);
    EXPECT_EQ(p.buffer[0], 12);

    p.rewindToRead();
    object = resource = nullptr;
    c.serialize(p);
    EXPECT_EQ(object, &obj);
    EXPECT_EQ(resource, &coin);
    EXPECT_FALSE(p.isFailed());
}

// As Special shares the class record of QelBase, expectedClass cannot tell obj from a Special. The
// member's own C++ type, Special*, has to decide; otherwise a Special* would end up pointing at a
// plain QelBase.
TEST_F(PropertyPointerTest, ATypedMemberRefusesAnObjectOfAnotherClass) {
    Special decoy;
    Special* special = nullptr;
    PropertyContainer c("c", 0);
    PropertyPointer* prop = addPropertyPointer(&c, "fromObject", special);
    EXPECT_EQ(prop->expectedClass, QelBase::staticClass()); // Special has no record of its own

    Packet p;
    int32_t id = 12; // a registered QelBase, not a Special
    p.doUInt(id);
    p.rewindToRead();
    // Starts from a valid object so that the null afterwards shows the refusal clearing the
    // member, not merely leaving it alone.
    special = &decoy;
    c.serialize(p);
    EXPECT_EQ(special, nullptr);
    EXPECT_TRUE(p.isFailed());

    special = &decoy;
    prop->setValue(&obj); // the same through setValue
    EXPECT_EQ(special, nullptr);
}

// Only id 12 and the name gfx/coin.tga are registered. Both pointers start out valid, so the test
// shows that a failed lookup drops the old target as well as marking the packet failed.
TEST_F(PropertyPointerTest, UnknownIdOrNameFailsThePacket) {
    QelBase* object = &obj;
    PropertyPointer byId("obj", 0, &object, QelBase::staticClass());
    Packet p1;
    int32_t id = 99;
    p1.doUInt(id);
    p1.rewindToRead();
    byId.serialize(p1);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(p1.isFailed());

    QelBase* resource = &coin;
    PropertyPointer byName("pSkin", Property::RESOURCE, &resource, QelBase::staticClass());
    Packet p2;
    std::string name = "gfx/missing.tga";
    // Written by hand in the same form as a RESOURCE property uses, so the reader gets a
    // well-formed name and fails only on the lookup.
    p2.doUString(name);
    p2.rewindToRead();
    byName.serialize(p2);
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(p2.isFailed());
}

// --- Adders and records -----------------------------------------------------------

TEST_F(PropertyTest, AddersAppendWithTheirFlags) {
    int32_t i = 0;
    double d = 0;
    float f = 0;
    bool b = false;
    uint32_t w = 0;
    QelBase* ptr = nullptr;
    PropertyContainer c("c", 0);
    Property* added[] = {addPropertyInt(&c, "i", i),      addPropertyDouble(&c, "d", d),
                         addPropertyFloat(&c, "f", f),    addPropertyBool(&c, "b", b),
                         addPropertyDWORD(&c, "w", w),    addPropertyPointer(&c, "p", ptr)};
    // The double and float adders set flag 4, so members added through them travel as 16-bit
    // floats and lose precision; the other adders set no flags.
    const uint32_t flags[] = {0, 4, 4, 0, 0, 0};
    const char* names[] = {"i", "d", "f", "b", "w", "p"};
    const char* classes[] = {"PropertyInt",  "PropertyDouble", "PropertyFloat",
                             "PropertyBool", "PropertyDWORD",  "PropertyPointer"};
    BasicLink* l = c.firstChild;
    // Walks the sibling links in step with the array, which checks the order too. The ASSERT ends
    // the test before l->next is read if the list is shorter than expected.
    for (int k = 0; k < 6; ++k, l = l->next) {
        ASSERT_EQ(l, added[k]);
        EXPECT_EQ(added[k]->flags, flags[k]);
        EXPECT_EQ(added[k]->name, names[k]);
        EXPECT_EQ(added[k]->getClass()->name, classes[k]);
        EXPECT_EQ(added[k]->getClass()->parent, Property::staticClass());
    }
    // With a plain QelBase* member the adder takes the expected class from the pointer's type; no
    // class is passed in.
    EXPECT_EQ(static_cast<PropertyPointer*>(added[5])->expectedClass, QelBase::staticClass());
    EXPECT_EQ(Property::staticClass()->parent, QelBase::staticClass());
    EXPECT_EQ(PropertyContainer("c", 0).getClass()->name, "PropertyContainer");
    EXPECT_EQ(c.count(), 6u);
}

} // namespace
