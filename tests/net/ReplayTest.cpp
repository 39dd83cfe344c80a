// Replay files: a client records every message it processes, and a fresh client of
// the playback game type processes the same messages from the file at the recorded
// pace without any network, reaching the same tree, then quits as a finished
// playback. Damaged and foreign files play nothing they did not hold, and stop
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/net/NetPlayback.h"
#include "qelplat/dinput.h"
#include "support/FileText.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::spawnTestNode;
using test::TestNode;
using test::TwoRoleHarness;

// A client that reports each message it has processed.
class WatchingClient : public Client {
public:
    using Client::Client;
    // The base class runs first, so the callback sees the tree as the message left it. Without a
    // callback the client behaves as a plain one.
    void processMessage(Packet* message) override {
        Client::processMessage(message);
        if (onMessage) onMessage();
    }
    std::function<void()> onMessage;
};

// The lambda keeps its own copy of gameType, as the harness calls it after this function has
// returned.
TwoRoleHarness::Options watchedClient(int32_t gameType) {
    TwoRoleHarness::Options o;
    o.makeClient = [gameType] {
        return new WatchingClient(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "guest", gameType);
    };
    return o;
}

// An unchecked cast: valid only for a harness built with the options of watchedClient().
WatchingClient* watching(const TwoRoleHarness& h) { return static_cast<WatchingClient*>(h.client); }

// --- Files built byte by byte ------------------------------------------------

std::string le32(uint32_t v) {
    // Lowest byte first whatever the host's own order: 0x12345678 becomes 78 56 34 12.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char((v >> (8 * i)) & 0xFF);
    return s;
}

std::string leDouble(double d) {
    // Copies the bit pattern, not the value, so 1.0 is written as six zero bytes, then F0 3F.
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = char((bits >> (8 * i)) & 0xFF);
    return s;
}

// A field of `size` bytes: the text, its zero, then filler that must not count.
std::string field(const std::string& text, size_t size) {
    // "TQZ" in 32 bytes is three letters, a zero and 28 '#'. A reader that compared the filler too
    // would refuse the file. The text has to be shorter than `size`, or resize() cuts off its
    // zero.
    std::string f = text + '\0';
    f.resize(size, '#');
    return f;
}

// The header takes 32 + 16 + 4 = 52 bytes, and the first record follows at once. The damaged files
// below are cut at offsets counted from this layout.
std::string header(uint32_t hostUID, const std::string& name = "TQZ", const std::string& version = "3.60int") {
    return field(name, 32) + field(version, 16) + le32(hostUID);
}

struct Record {
    double time;
    std::string bytes;
};

// Each record is 8 bytes of time, 4 of length, then the message, so an empty message still takes
// 12 bytes.
std::string records(const std::vector<Record>& list) {
    std::string out;
    for (const Record& r : list) out += leDouble(r.time) + le32(uint32_t(r.bytes.size())) + r.bytes;
    return out;
}

// A message that makes the client's root: SPAWNNAMED of the test root with id 1.
std::string rootMessage() {
    Packet p;
    p.flags = Packet::FLAG_DEFAULT;
    // The command is written as two single bits, bit 0 first, followed by the class and the id.
    // The values are named variables because the same Packet calls also read into their argument.
    uint8_t command = NetRole::CMD_SPAWNNAMED;
    p.doBit(command, 0);
    p.doBit(command, 1);
    RuntimeClass* c = test::TestRootObject::staticClass();
    p.doClassID(c);
    int32_t id = 1;
    p.doUInt(id);
    // The string takes a copy of the bytes, since the packet and its buffer end with this
    // function.
    return std::string(reinterpret_cast<const char*>(p.buffer), size_t(p.getLength()));
}

// A playback client in its own harness (the server there stays silent), fed a file.
struct Playback {
    explicit Playback(const std::string& path) : h(watchedClient(NetRole::GAME_PLAYBACK)) {
        // The order matters: the server is silenced and the callback set before the file is
        // opened, so no message can go by unrecorded. The callback holds `this`, so a Playback
        // must stay where it was built.
        h.bTickServer = false;
        watching(h)->onMessage = [this] {
            digests.push_back(h.clientDigest());
            ticksAtMessage.push_back(h.client->netTickCount);
            timesAtMessage.push_back(NetHost::now());
        };
        h.client->startPlayback(path);
    }
    // One network tick of the client.
    void netTick() {
        // A frame need not bring a network tick, so this steps frames until the tick count has
        // gone up by one.
        const int32_t target = h.client->netTickCount + 1;
        while (h.client->netTickCount < target) h.step();
    }
    // True for whatever reason the client quits, so callers check quitReason themselves
    // afterwards.
    bool runToEnd(int maxFrames = 20000) {
        return h.stepUntil([this] { return h.client->quitReason != 0; }, maxFrames);
    }

    TwoRoleHarness h;
    std::vector<std::string> digests;
    std::vector<int32_t> ticksAtMessage;
    std::vector<double> timesAtMessage;
};

// --- Recording and playing a session -----------------------------------------

TEST(ReplayTest, APlayedBackSessionReachesTheRecordedTreeAndFinishes) {
    test::TempDir files;
    const std::string path = files.file("session.replay");
    std::vector<std::string> recorded;
    std::string finalDigest;
    uint32_t recordedHostUID = 0;
    {
        // The recording harness lives in this block only and is gone before the playback one is
        // built. What the comparison needs is kept in the variables outside.
        TwoRoleHarness h(watchedClient(NetRole::GAME_LOCAL));
        // Recorder and callback are both set before connect(), so the file and the list of digests
        // start with the same first message.
        h.client->recorder = new NetPlayback(path, h.client);
        watching(h)->onMessage = [&] { recorded.push_back(h.clientDigest()); };
        h.onServer([&] { spawnTestNode(spawnTestNode(h.server->root)); });
        ASSERT_TRUE(h.connect());
        std::vector<TestNode*> nodes;
        for (int round = 0; round < 6; ++round) {
            h.onServer([&] {
                TestNode* n = spawnTestNode(h.server->root);
                n->rpc_setState(round + 1);
                nodes.push_back(n);
                // Removes a node spawned three rounds earlier, so the recording holds a removal as
                // well as spawns and state changes.
                if (round == 4) nodes[1]->destroy();
            });
            h.stepNetworkTicks(3);
        }
        // The client has to catch up before the recorder is closed, or the last changes would be
        // missing from the file.
        ASSERT_TRUE(h.stepUntil([&] { return h.clientUpToDate(); }, 200));
        ASSERT_EQ(h.serverDigest(), h.clientDigest());
        finalDigest = h.clientDigest();
        recordedHostUID = h.client->hostUID;
        ASSERT_TRUE(h.client->recorder->close());
    }
    // Guards against an empty success: the session must have many messages, and the tree must
    // change between the first and the last, or equal digests would prove little.
    ASSERT_GT(recorded.size(), 10u);
    ASSERT_NE(recorded.front(), recorded.back());
    ASSERT_NE(recordedHostUID, 0u);

    Playback play(path);
    EXPECT_EQ(play.h.client->hostUID, recordedHostUID);
    ASSERT_TRUE(play.runToEnd());
    EXPECT_EQ(play.h.client->quitReason, NetRole::QUIT_PLAYBACKFINISHED);
    // Compares the tree after each message, so a playback that goes astray midway fails even if it
    // ends in the right state.
    EXPECT_EQ(play.digests, recorded);
    EXPECT_EQ(play.h.clientDigest(), finalDigest);
    // No network: never connected, nothing sent to the silent server.
    EXPECT_EQ(play.h.client->nodes.firstChild, nullptr);
    EXPECT_EQ(play.h.server->getNodeCount(), 0);
    EXPECT_EQ(play.h.clientTestRoot()->postInitialStates, 1);
}

TEST(ReplayTest, TheRecorderWritesHeaderAndRecordsInTheFileLayout) {
    test::TempDir files;
    const std::string path = files.file("layout.replay");
    test::NullEngine engine;
    Client role("TQZ", 3.60, "guest", 0);
    THEROLE = nullptr;
    role.hostUID = 0x12345678;
    role.recorder = new NetPlayback(path, &role);
    // Nothing is in place until the recording is complete.
    EXPECT_FALSE(std::filesystem::exists(path));

    // One packet is left as written and the other is rewound for reading; the recorder has to
    // store the full content of both. The empty one and its negative time check that neither is
    // skipped or altered.
    Packet written(Packet::FLAG_DEFAULT, 16);
    written.doBytes(const_cast<char*>("abc"), 3);
    written.time = 1.5;
    Packet empty(Packet::FLAG_DEFAULT, 0);
    empty.rewindToRead();
    empty.time = -2.25;
    role.recorder->record(&written);
    role.recorder->record(&empty);
    ASSERT_TRUE(role.recorder->close());

    // Spelled out instead of using header(), because the recorder fills its fields with zeros, not
    // '#': 3 + 29 = 32 bytes and 7 + 9 = 16.
    const std::string expected = std::string("TQZ") + std::string(29, '\0') + std::string("3.60int") +
                                 std::string(9, '\0') + le32(0x12345678) + records({{1.5, "abc"}, {-2.25, ""}});
    EXPECT_EQ(test::slurp(path), expected);
}

TEST(ReplayTest, ARecordingThatCannotBeSavedSaysSo) {
    test::TempDir files;
    test::NullEngine engine;
    NetRole role(false);
    THEROLE = nullptr;
    // The folder does not exist, yet record() can still be called. The failure is reported by
    // close(), and the log names the path.
    NetPlayback recorder(files.file("no-such-folder/x.replay"), &role);
    Packet message;
    message.rewindToRead();
    recorder.record(&message);
    EXPECT_FALSE(recorder.close());
    EXPECT_NE(test::slurp(logFilePath()).find("no-such-folder/x.replay"), std::string::npos);
}

// --- Playing hand-made files ---------------------------------------------------

TEST(ReplayTest, ASingleRecordIsProcessedAtOnceAndThenThePlaybackFinishes) {
    test::TempDir files;
    const std::string path = files.file("one.replay");
    // The time 123.0 must not cause a wait: the first record is due at once, and its time only
    // sets the base for the ones after it.
    test::spit(path, header(0xCAFEF00D) + records({{123.0, rootMessage()}}));
    Playback play(path);
    EXPECT_EQ(play.h.client->hostUID, 0xCAFEF00Du);
    // One tick is enough for both steps, processing the only record and then finding the end of
    // the file.
    play.netTick();
    EXPECT_EQ(play.h.client->messagesProcessed, 1);
    ASSERT_NE(play.h.clientTestRoot(), nullptr);
    EXPECT_EQ(play.h.client->root->objectUID, 1);
    EXPECT_EQ(play.h.client->quitReason, NetRole::QUIT_PLAYBACKFINISHED);
    EXPECT_FALSE(play.h.client->bPeerFault);
}

TEST(ReplayTest, RecordsKeepTheirSpacingUnlessF11IsHeld) {
    test::TempDir files;
    const std::string path = files.file("paced.replay");
    // Only the differences between the times count, here 2 s each; the 50.0 at the start is no
    // delay. Empty messages do, since each still reaches processMessage() and so the callback.
    test::spit(path, header(7) + records({{50.0, ""}, {52.0, ""}, {54.0, ""}, {56.0, ""}}));
    {
        Playback play(path);
        ASSERT_TRUE(play.runToEnd());
        ASSERT_EQ(play.timesAtMessage.size(), 4u);
        for (size_t i = 1; i < 4; ++i) {
            const double gap = play.timesAtMessage[i] - play.timesAtMessage[i - 1];
            // Due 2 s after the previous one, processed at the first network tick then.
            EXPECT_GE(gap, 2.0 - 0.07) << i;
            EXPECT_LE(gap, 2.0 + 0.07) << i;
        }
    }
    {
        Playback play(path);
        plat::null::setKey(DIK_F11, true);
        ASSERT_TRUE(play.runToEnd());
        ASSERT_EQ(play.ticksAtMessage.size(), 4u);
        // With the key down the 2 s gaps are ignored, but still only one record is taken per
        // network tick.
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(play.ticksAtMessage[i], play.ticksAtMessage[i - 1] + 1) << i;
    }
}

TEST(ReplayTest, ASecondReplayIsFatal) {
    test::TempDir files;
    const std::string path = files.file("one.replay");
    test::spit(path, header(1) + records({{0.0, ""}}));
    test::NullEngine engine;
    Client role("TQZ", 3.60, "guest", NetRole::GAME_PLAYBACK);
    THEROLE = nullptr;
    // The first call has to succeed, since the second is fatal only because a playback is already
    // there. EXPECT_EXIT runs that second call in a child process, so this one survives it.
    role.startPlayback(path);
    EXPECT_EXIT(role.startPlayback(path), ::testing::ExitedWithCode(255),
                "Assertion failed\\.(.|\n)*netPlayback==NULL(.|\n)*NetRole::startPlayback");
}

// A file that cannot be played in full: what it still plays, whether it finishes,
// and the log line that says why.
struct DamagedCase {
    const char* name;
    std::function<std::string()> content; // null: no file at all
    int32_t processed;
    bool finishes;
    // Null when the case expects no particular log line.
    const char* logged;
};

class DamagedReplayTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedReplayTest, PlaysOnlyWhatItHoldsAndStopsNothing) {
    const DamagedCase& c = GetParam();
    test::TempDir files;
    const std::string path = files.file("damaged.replay");
    if (c.content) test::spit(path, c.content());
    Playback play(path);
    // A fixed number of ticks and not runToEnd(), because one case never sets a quit reason. The
    // ticks after a finished playback also show that nothing more is processed.
    for (int i = 0; i < 8; ++i) play.netTick();
    EXPECT_EQ(play.h.client->messagesProcessed, c.processed);
    EXPECT_EQ(play.h.client->quitReason, c.finishes ? NetRole::QUIT_PLAYBACKFINISHED : NetRole::QUIT_NONE);
    EXPECT_EQ(play.h.client->nodes.firstChild, nullptr);
    if (c.logged) {
        EXPECT_NE(test::slurp(logFilePath()).find(c.logged), std::string::npos) << c.logged;
    }
}

// One valid record, put behind the wrong headers so that only the header can be the reason why
// nothing plays.
const std::string kOne = records({{5.0, ""}});

// The cuts follow the 52-byte header: 40 bytes end inside the version, 50 leave two of the four
// host id bytes. "TQZ2" starts with the right code, so the comparison has to include the closing
// zero. 0xFFFFFFF0 is a length that would wrap if added to a 32-bit offset, while 4 with three
// bytes present misses by just one. A whole record before the damage is still played, hence the
// count of 1. A partial time ends the playback, but a complete time with nothing after it leaves
// the client without a quit reason.
INSTANTIATE_TEST_SUITE_P(
    ReplayTest, DamagedReplayTest,
    ::testing::Values(
        DamagedCase{"NoFile", nullptr, 0, true, "Could not open replay file"},
        DamagedCase{"ZeroLength", [] { return std::string(); }, 0, true, "too short for its header"},
        DamagedCase{"ShortHeader", [] { return header(1).substr(0, 40); }, 0, true, "too short for its header"},
        DamagedCase{"NoHostId", [] { return header(1).substr(0, 50); }, 0, true, "too short for its header"},
        DamagedCase{"NoFirstTime", [] { return header(1) + leDouble(1.0).substr(0, 5); }, 0, true, "holds no message"},
        DamagedCase{"WrongProductCode", [] { return header(1, "TQX") + kOne; }, 0, true, "not a replay of this game"},
        DamagedCase{"CodeWithMoreBeforeItsZero", [] { return header(1, "TQZ2") + kOne; }, 0, true,
                    "not a replay of this game"},
        DamagedCase{"WrongVersion", [] { return header(1, "TQZ", "3.59int") + kOne; }, 0, true,
                    "not a replay of this game"},
        DamagedCase{"NotANumberTime", [] { return header(1) + leDouble(NAN) + le32(0); }, 0, true,
                    "not a number"},
        DamagedCase{"LengthPastTheEnd", [] { return header(1) + leDouble(1.0) + le32(0xFFFFFFF0u) + "abc"; }, 0,
                    true, "runs past the end of the file"},
        DamagedCase{"LengthOneBytePastTheEnd",
                    [] { return header(1) + leDouble(1.0) + le32(4) + std::string("\xC0\x01\x01", 3); }, 0, true,
                    "runs past the end of the file"},
        DamagedCase{"LengthCutShort", [] { return header(1) + leDouble(1.0) + "\x01\x00"; }, 0, true,
                    "length of a record is cut short"},
        DamagedCase{"SecondRecordPastTheEnd",
                    [] { return header(1) + records({{1.0, ""}}) + leDouble(1.0) + le32(100) + "xy"; }, 1, true,
                    "runs past the end of the file"},
        DamagedCase{"FollowingTimeCutShort", [] { return header(1) + kOne + leDouble(1.0).substr(0, 3); }, 1, true,
                    nullptr},
        // Ends right after a time: nothing more to play, and the player leaves it.
        DamagedCase{"EndsAfterATime", [] { return header(1) + kOne + leDouble(6.0); }, 1, false, nullptr}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

} // namespace
