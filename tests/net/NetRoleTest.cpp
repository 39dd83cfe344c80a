// The role: object ids, the network tick, what registration writes, the join
// snapshot, the quit texts, and what it does with messages it must refuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/Node.h"
#include "net/RoleFixture.h"

namespace {

using test::RoleFixture;

// Exercises NetRole alone and as a server and client pair from RoleFixture, which runs code with a
// chosen role as THEROLE. What the server does, such as registering an object or making a call, is
// written as commands into its outgoing packet; the tests read that packet back, hand it to the
// client, or flush it with a network tick. Object ids must come out equal on both sides, so many
// tests compare nextObjectUID. Messages written by hand then go through processMessage, to show
// that a bad command stops the reading and marks the sender at fault, while the same mistake in
// own code ends the process.
TEST(NetRoleTest, ANewRoleDrawsItsFirstIdAndIsAtWorkUntilItsFirstTickEnds) {
    test::TestRoot engine;
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 0xFFFFFFFFu}) {
        qelSrand(seed);
        const int32_t expected = qelRand() % 256 + 2;
        // Seeded again so that the constructor draws the same number the expectation was computed
        // from. The id lies between 0 + 2 and 255 + 2, which keeps it clear of 1, the root's id.
        qelSrand(seed);
        NetRole role(true);
        EXPECT_EQ(role.nextObjectUID, expected) << seed;
        EXPECT_GE(role.nextObjectUID, 2);
        EXPECT_LE(role.nextObjectUID, 257);
        // The constructor makes the new role the current one, and it stays so until the end of its
        // first tick.
        EXPECT_EQ(THEROLE, &role);
        role.tick(0, 0);
        EXPECT_EQ(THEROLE, nullptr);
    }
}

TEST(NetRoleTest, TheFirstTickIsANetworkTickThenEveryFourthFrameAt16ms) {
    test::TestRoot engine;
    NetRole role(true);
    std::string pattern;
    for (int frame = 0; frame < 13; ++frame) {
        // The clock is moved by hand, and the previous value is kept because the role takes the
        // frame's length, 0.016, from the difference.
        engine.root->timer.prevClock = engine.root->timer.clock;
        engine.root->timer.clock += 0.016;
        role.tick(0, 0);
        pattern += role.bNetTick ? 'N' : '.';
    }
    // The interval is 0.05 seconds: three frames make 0.048, which is too short, and the fourth
    // makes 0.064.
    EXPECT_EQ(pattern, "N...N...N...N");
    EXPECT_EQ(role.netTickCount, 4);
    EXPECT_DOUBLE_EQ(role.lastDelta, 0.016);
    // The next time counts from the tick that ran, not from when it was due. Frame 12 runs at 13 *
    // 0.016 = 0.208, so the next is due at 0.258; counting from due times would shorten some gaps
    // to three frames.
    EXPECT_NEAR(role.nextNetTime, 13 * 0.016 + 0.05, 1e-9);
}

TEST(NetRoleTest, CommandsGoOutAtTheEndOfANetworkTickAndCountsRollOver) {
    test::TestRoot engine;
    NetRole role(true);
    role.registerObject(new test::TestRootObject, 1);
    THEROLE = &role;
    // A body of flags 3 runs on clients too, so making it on the server puts a call into outgoing
    // and counts it under its class.
    test::makeProbe(3, role.root);
    const int index = test::ProbeRpc<3>::staticClass()->index;
    EXPECT_EQ(role.rpcCount[index], 1);
    EXPECT_GT(role.outgoing.getLength(), 0);
    role.tick(0, 0); // the first tick is a network tick
    EXPECT_EQ(role.outgoing.getLength(), 0);
    // The tick moves the count to rpcCountLast and starts again from zero, so the statistics show
    // a finished period.
    EXPECT_EQ(role.rpcCount[index], 0);
    EXPECT_EQ(role.rpcCountLast[index], 1);
}

// The commands and classes at the start of a message, SPAWNOBJ only.
std::vector<std::string> spawnedClasses(const Packet& written) {
    // Reads a copy, so the role's own packet and its write position stay as they are.
    std::unique_ptr<Packet> m(test::copyForReading(written));
    std::vector<std::string> names;
    while (!m->isExhausted()) {
        // A command is two bits, the low one first.
        uint8_t bits = 0;
        m->doBit(bits, 0);
        m->doBit(bits, 1);
        // Another command has a payload this helper cannot measure, so nothing behind it could be
        // read correctly.
        if (bits != NetRole::CMD_SPAWNOBJ) break;
        RuntimeClass* c = nullptr;
        m->doClassID(c);
        // A class id that resolves to nothing shows up as "?" and makes the comparison fail
        // instead of crashing.
        names.push_back(c ? c->name : "?");
    }
    return names;
}

TEST(NetRoleTest, RegisteringWritesSpawnOnlyOnTheServerOutsideBodiesThatRunOnClients) {
    RoleFixture f;
    f.onServer([&] {
        f.server->registerObject(new test::TestNode);
        EXPECT_EQ(spawnedClasses(f.server->outgoing), std::vector<std::string>{"~TestNode"});
        // Empties the packet, so that the length checked below comes from the body alone.
        f.server->outgoing.rewindToWrite();
        test::ProbeRpc<3> body;
        // The same body runs on each client and registers the object there. A spawn command on top
        // would give clients a second object and shift their numbering.
        body.action = [&] { f.server->registerObject(new test::TestNode); };
        body.executeLocally();
        EXPECT_EQ(f.server->outgoing.getLength(), 0);
    });
    f.onClient([&] {
        test::ProbeRpc<3> body;
        body.action = [&] { f.client->registerObject(new test::TestNode); };
        body.executeLocally();
        EXPECT_EQ(f.client->outgoing.getLength(), 0);
    });
    // Nothing links them: they die with their maps.
    for (NetRole* role : {f.server, f.client}) {
        for (auto& [id, o] : role->objectMap) {
            o->objectUID = -1;
            delete o;
        }
        // The map still holds pointers to the objects just deleted, so it is cleared before the
        // role can use it again.
        role->objectMap.clear();
    }
}

TEST(NetRoleTest, AClientGivesASpawnedObjectTheServersId) {
    RoleFixture f;
    f.startGame();
    // A SPAWNOBJ command carries a class but no id. Both sides count up on their own, so they
    // agree only if they start from the same number and take a number for the same objects.
    ASSERT_EQ(f.client->nextObjectUID, f.server->nextObjectUID);
    test::TestNode* made = nullptr;
    f.onServer([&] { made = test::spawnTestNode(f.server->root); });
    f.toClient();
    QelBase* copy = f.client->findObject(made->objectUID, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getClass(), test::TestNode::staticClass());
    EXPECT_EQ(copy->parent, f.client->root);
    EXPECT_EQ(f.client->nextObjectUID, f.server->nextObjectUID);
}

TEST(NetRoleTest, TheJoinSnapshotSpawnsEveryObjectByIdThenCopiesEach) {
    RoleFixture f;
    f.onServer([&] {
        f.server->registerObject(new NetRootObject, 1);
        // Registered as 7 before 3, to show that the snapshot goes by id and not by order of
        // registration.
        f.server->registerObject(new QelBase, 7);
        f.server->registerObject(new QelBase, 3);
    });
    Packet snapshot;
    f.onServer([&] { EXPECT_TRUE(f.server->writeFullState(&snapshot)); });

    std::unique_ptr<Packet> m(test::copyForReading(snapshot));
    std::vector<std::string> seen;
    // A SPAWNNAMED is followed by class and id, a COPYOBJ by an id and the object's state. Each
    // payload must be read to its last bit, or the next two bits would be taken for the wrong
    // command.
    while (!m->isExhausted()) {
        uint8_t bits = 0;
        m->doBit(bits, 0);
        m->doBit(bits, 1);
        int32_t id = 0;
        if (bits == NetRole::CMD_SPAWNNAMED) {
            RuntimeClass* c = nullptr;
            m->doClassID(c);
            m->doUInt(id);
            seen.push_back("S" + std::to_string(id));
        } else {
            ASSERT_EQ(bits, NetRole::CMD_COPYOBJ);
            m->doUInt(id);
            // Starts at 1, so that the 0 expected below must have come from the packet.
            uint8_t hasChildren = 1;
            m->doBit(hasChildren, 0); // a plain object replicates its (empty) child list only
            EXPECT_EQ(hasChildren, 0);
            seen.push_back("C" + std::to_string(id));
        }
    }
    EXPECT_FALSE(m->isFailed());
    // With all objects spawned first, a copied state can refer to any of them, whatever its id.
    EXPECT_EQ(seen, (std::vector<std::string>{"S1", "S3", "S7", "C1", "C3", "C7"}));
    // These two have no parent that would delete them, so the test takes them out of the map and
    // frees them.
    for (int32_t id : {3, 7}) {
        QelBase* o = f.server->findObject(id);
        f.server->unregisterObject(o);
        delete o;
    }
}

TEST(NetRoleTest, ARejoiningSnapshotBuildsTheSameTreeAndContinuesTheNumbering) {
    RoleFixture f;
    f.onServer([&] { f.server->registerObject(new test::TestRootObject, 1); });
    for (int i = 0; i < 3; ++i) f.onServer([&] { test::spawnTestNode(f.server->root)->stateBase.state = 10 + i; });
    // Discards the spawn commands gathered so far. The snapshot already holds these objects, and a
    // client given both would make them twice.
    f.server->outgoing.rewindToWrite();
    f.join();
    EXPECT_FALSE(f.client->bPeerFault);
    ASSERT_EQ(f.client->objectMap.size(), 4u);
    EXPECT_EQ(f.client->nextObjectUID, f.server->nextObjectUID);
    for (auto& [id, o] : f.server->objectMap) {
        QelBase* copy = f.client->findObject(id);
        EXPECT_EQ(copy->getClass(), o->getClass());
        EXPECT_EQ(copy->stateBase.state, o->stateBase.state);
        const auto* parent = static_cast<QelBase*>(copy->parent);
        // Pointers differ between the two sides, so parents are compared by id. The root's parent
        // is the role itself, for which 0 stands in.
        EXPECT_EQ(parent == f.client ? 0 : parent->objectUID,
                  static_cast<QelBase*>(o->parent) == f.server ? 0 : static_cast<QelBase*>(o->parent)->objectUID);
    }
}

TEST(NetRoleTest, ASecondObjectWithIdOneIsFatal) {
    RoleFixture f;
    f.onServer([&] { f.server->registerObject(new NetRootObject, 1); });
    // The exit happens in a child process, so the fixture here keeps its single root.
    EXPECT_EXIT(f.onServer([&] { f.server->registerObject(new NetRootObject, 1); }), ::testing::ExitedWithCode(255),
                "Assertion failed\\.(.|\n)*root==NULL(.|\n)*NetRole::registerObject");
}

TEST(NetRoleTest, OwnCodeAskingForAnUnknownIdIsFatal) {
    RoleFixture f;
    // The default treats an unknown id as an error in the program. Code that can live without the
    // object passes false and gets null, as the line below shows.
    EXPECT_EXIT(f.server->findObject(42), ::testing::ExitedWithCode(255),
                "Could not find object ID 42(.|\n)*NetRole::findObject");
    EXPECT_EQ(f.server->findObject(42, false), nullptr);
}

TEST(NetRoleTest, QuitReasonTexts) {
    RoleFixture f;
    // The values without a text of their own, 0, 5, 6 and -1, share the fallback.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "User requested exit."},      {2, "Disconnected from server."},   {3, "Game over."},
        {4, "Playback finished."},        {7, "Emergency exit requested."},    {0, "Quit for an unknown reason."},
        {5, "Quit for an unknown reason."}, {6, "Quit for an unknown reason."}, {-1, "Quit for an unknown reason."},
    };
    for (const auto& [reason, text] : cases) {
        f.client->quitReason = reason;
        EXPECT_EQ(f.client->getQuitReasonText(), text) << reason;
    }
}

TEST(NetRoleTest, EmptyMessagesAndMessagesEndingAfterAPayloadAreProcessedWhole) {
    RoleFixture f;
    f.startGame();
    // Nothing to read at all: the loop has to notice the end before it tries to read the two
    // command bits.
    Packet empty(Packet::FLAG_DEFAULT, 0);
    empty.rewindToRead();
    f.onClient([&] { f.client->processMessage(&empty); });
    EXPECT_FALSE(f.client->bPeerFault);

    f.onServer([&] {
        for (int i = 0; i < 3; ++i) test::spawnTestNode(f.server->root);
    });
    f.toClient();
    EXPECT_FALSE(f.client->bPeerFault);
    // The root and the three spawned nodes. Taking the end of the last payload for another command
    // would have set the fault.
    EXPECT_EQ(f.client->objectMap.size(), 4u);
}

// --- Messages a role refuses ------------------------------------------------------

using Writer = test::MessageWriter;

// One bad command: who receives it, how it is written, and the exact fault text the receiver must
// record.
struct RefusedCase {
    const char* name;
    bool toServer;
    std::function<void(Writer&, RoleFixture&)> write;
    const char* why;
};

class RefusedMessageTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMessageTest, IsDroppedWhereItFailsAndItsSenderGoes) {
    const RefusedCase& c = GetParam();
    RoleFixture f;
    f.startGame();
    NetRole* receiver = c.toServer ? f.server : f.client;
    const size_t objectsBefore = receiver->objectMap.size();
    const int32_t nextBefore = receiver->nextObjectUID;

    // A good call first, then the bad command, then a call that must not run.
    Writer w;
    // Writes command, class and payload the way a sender would. The receiver decides the class: a
    // server is sent the flags 5 call, a client the flags 3 one.
    auto probe = [&](int32_t argument) {
        test::ProbeRpc<5> call; // runs on the server; on a client too once sent as 3
        call.target = receiver->root;
        call.argument = argument;
        RoleFixture::on(receiver, [&] {
            w.command(NetRole::CMD_RPC);
            RuntimeClass* k = c.toServer ? test::ProbeRpc<5>::staticClass() : test::ProbeRpc<3>::staticClass();
            w.cls(k);
            call.serialize(w.p);
        });
    };
    probe(1);
    c.write(w, f);
    probe(2);
    w.p.rewindToRead();
    // Removes what setting up may have logged, so the log shows just the calls of this message.
    test::bodyLog().clear();
    RoleFixture::on(receiver, [&] { receiver->processMessage(&w.p); });

    EXPECT_TRUE(receiver->bPeerFault);
    EXPECT_EQ(receiver->peerFaultText, c.why);
    // One entry, with argument 1: the call before the bad command stays done, and the one behind
    // it is not reached.
    ASSERT_EQ(test::bodyLog().size(), 1u);
    EXPECT_EQ(test::bodyLog()[0].argument, 1);
    EXPECT_EQ(receiver->objectMap.size(), objectsBefore);
    // A number used up by a refused spawn would put every later id out of step with the other
    // side.
    EXPECT_EQ(receiver->nextObjectUID, nextBefore);
}

// The server refuses spawn and copy commands outright, since objects are its own to create. A
// client accepts them in principle, so its cases each break one condition. The names become test
// names and must be unique.
const RefusedCase kRefused[] = {
    {"ServerSpawn", true,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_SPAWNOBJ);
         w.cls(test::TestNode::staticClass());
     },
     "spawn command from a client"},
    {"ServerSpawnNamedRoot", true,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_SPAWNNAMED);
         w.cls(test::TestRootObject::staticClass());
         w.id(1);
     },
     "spawn command from a client"},
    {"ServerCopy", true,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_COPYOBJ);
         w.id(1);
     },
     "copy command from a client"},
    {"ClientSpawnNamedAfterSnapshot", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_SPAWNNAMED);
         w.cls(test::TestNode::staticClass());
         // First ids are at most 257 and few objects exist, so 500 is free: the command is refused
         // for coming late, not for a clash.
         w.id(500);
     },
     "SPAWNNAMED after the join snapshot"},
    {"ClientCopyUnknown", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_COPYOBJ);
         w.id(9999);
     },
     "COPYOBJ of an unknown object"},
    {"ClientSpawnCallClass", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_SPAWNOBJ);
         // A registered class, but one of calls, which cannot stand in the object map.
         w.cls(QelBase::SetStateRpc::staticClass());
     },
     "malformed SPAWNOBJ command"},
    {"ClientSpawnClassWithoutFactory", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_SPAWNOBJ);
         w.cls(RuntimeClassManager::getInstance()->findByClassName("Console"));
     },
     "malformed SPAWNOBJ command"},
    {"ClientCallObjectClass", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_RPC);
         w.cls(test::TestNode::staticClass());
     },
     "malformed RPC command"},
    {"ClientClassOutOfRange", false,
     [](Writer& w, RoleFixture&) {
         w.command(NetRole::CMD_RPC);
         // The class array's size is the first index past its end.
         w.id(uint32_t(RuntimeClassManager::getInstance()->classArray.size()));
     },
     "malformed RPC command"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedMessageTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// SPAWNNAMED in a client's first message: refused for ids in use and ids past 2^31 - 1.
TEST(NetRoleTest, TheSnapshotsIdsAreChecked) {
    // No game is started, so the snapshot is still expected and SPAWNNAMED is allowed as such. As
    // signed 32-bit ids, 0x80000000 and 0xFFFFFFFF would be negative.
    for (uint32_t id : {1u, 0u, 0x80000000u, 0xFFFFFFFFu}) {
        RoleFixture f;
        Writer w;
        w.command(NetRole::CMD_SPAWNNAMED);
        w.cls(test::TestRootObject::staticClass());
        w.id(1);
        w.command(NetRole::CMD_SPAWNNAMED);
        w.cls(test::TestNode::staticClass());
        w.id(id);
        w.p.rewindToRead();
        RoleFixture::on(f.client, [&] { f.client->processMessage(&w.p); });
        EXPECT_TRUE(f.client->bPeerFault) << id;
        // The root from the first command stays; just the second object is turned away.
        EXPECT_EQ(f.client->objectMap.size(), 1u) << id;
    }
}

TEST(NetRoleTest, ASenderThatMisbehavesLosesItsNode) {
    RoleFixture f;
    f.startGame();
    Packet from;
    from.address = NetAddress(NetAddress::LOCALHOST, 4000);
    Node* node = f.server->addNode(&from, "pilot");
    Writer w;
    w.command(NetRole::CMD_SPAWNOBJ);
    w.cls(test::TestNode::staticClass());
    w.p.rewindToRead();
    // Ties the message to its node, so that the fault costs the sender its place. The pointer must
    // not be used after processMessage.
    w.p.sourceNode = node;
    RoleFixture::on(f.server, [&] { f.server->processMessage(&w.p); });
    EXPECT_EQ(f.server->getNodeCount(), 0);
    EXPECT_EQ(f.server->peersDropped, 1);
}

// A role that counts what it sends instead of sending it.
class CountingRole : public NetRole {
public:
    CountingRole() : NetRole(true) {}
    // Measures before calling the base, which empties the packet.
    void flushOutgoing() override {
        ++flushes;
        largest = std::max(largest, outgoing.getLength());
        NetRole::flushOutgoing();
    }
    int flushes = 0;
    int32_t largest = 0;
};

TEST(NetRoleTest, ABusyTickSendsWhatItGatheredBeforeTheMessageRunsOutOfRoom) {
    test::TestRoot engine;
    CountingRole role;
    role.registerObject(new test::TestRootObject, 1);
    THEROLE = &role;
    // About 7 bytes a call: far more than one message holds.
    for (int i = 0; i < 20000; ++i) test::makeProbe(3, role.root, {}, 100000 + i);
    EXPECT_GE(role.flushes, 2);
    EXPECT_LE(role.largest, Packet::DEFAULTCAPACITY);
    // A flush must not come too early either: by then less than COMMANDROOM was left.
    EXPECT_GE(role.largest, Packet::DEFAULTCAPACITY - NetRole::COMMANDROOM);
    // No tick has cleared the pointer, and the role is about to be destroyed.
    THEROLE = nullptr;
}

TEST(NetRoleTest, ASnapshotThatDoesNotFitFailsInsteadOfOverflowing) {
    RoleFixture f;
    f.onServer([&] {
        f.server->registerObject(new test::TestRootObject, 1);
        for (int i = 0; i < 300; ++i) test::spawnTestNode(f.server->root);
    });
    // Leaves 100 bytes beyond the room kept for a command, far too little for the spawns and
    // copies of 301 objects.
    Packet small(Packet::FLAG_DEFAULT, NetRole::COMMANDROOM + 100);
    bool ok = true;
    f.onServer([&] { ok = f.server->writeFullState(&small); });
    // The caller learns of the failure from the result and from the packet's state, and must not
    // send such a snapshot.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(small.isFailed());
    EXPECT_LE(small.getLength(), small.capacity);
}

} // namespace
