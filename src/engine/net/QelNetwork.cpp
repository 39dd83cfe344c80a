/*
 * Starts and stops the socket layer, names its error codes, and carries datagrams between hosts of
 * one process in memory. queueEmulatedPacket puts a datagram into emulatedQueue, and
 * receiveEmulatedPacket takes out the first one whose receiver matches, so all receivers share one
 * list. When faults are enabled, a datagram may instead be lost, doubled or parked in heldBack,
 * from which the next datagram to the same receiver that is not itself held frees it. Both lists
 * own their packets, and a packet is in one of them at a time.
 */
#include "engine/net/QelNetwork.h"

#include <cstring>
#include <iterator>

#include "engine/core/ErrorManager.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "qelplat/winsock2.h"

QEL_IMPLEMENT_CLASS(QelNetwork)

namespace {

// The lookup walks the rows in order and needs no sorting, but the static_assert below fixes their
// number, so adding a row means raising that count too.
struct WSAErrorName {
    int code;
    const char* name;
};

// clang-format off
constexpr WSAErrorName kWSAErrorNames[] = {
    {10004, "WSAEINTR"}, {10009, "WSAEBADF"}, {10013, "WSAEACCES"}, {10014, "WSAEFAULT"},
    {10022, "WSAEINVAL"}, {10024, "WSAEMFILE"}, {10035, "WSAEWOULDBLOCK"}, {10036, "WSAEINPROGRESS"},
    {10037, "WSAEALREADY"}, {10038, "WSAENOTSOCK"}, {10039, "WSAEDESTADDRREQ"}, {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"}, {10042, "WSAENOPROTOOPT"}, {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"}, {10045, "WSAEOPNOTSUPP"}, {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"}, {10048, "WSAEADDRINUSE"}, {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"}, {10051, "WSAENETUNREACH"}, {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"}, {10054, "WSAECONNRESET"}, {10055, "WSAENOBUFS"}, {10056, "WSAEISCONN"},
    {10057, "WSAENOTCONN"}, {10058, "WSAESHUTDOWN"}, {10059, "WSAETOOMANYREFS"}, {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"}, {10062, "WSAELOOP"}, {10063, "WSAENAMETOOLONG"}, {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"}, {10066, "WSAENOTEMPTY"}, {10067, "WSAEPROCLIM"}, {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"}, {10070, "WSAESTALE"}, {10071, "WSAEREMOTE"}, {10091, "WSASYSNOTREADY"},
    {10092, "WSAVERNOTSUPPORTED"}, {10093, "WSANOTINITIALISED"}, {10101, "WSAEDISCON"},
    {10102, "WSAENOMORE"}, {10103, "WSAECANCELLED"}, {10104, "WSAEINVALIDPROCTABLE"},
    {10105, "WSAEINVALIDPROVIDER"}, {10106, "WSAEPROVIDERFAILEDINIT"}, {10107, "WSASYSCALLFAILURE"},
    {10108, "WSASERVICE_NOT_FOUND"}, {10109, "WSATYPE_NOT_FOUND"}, {10110, "WSA_E_NO_MORE"},
    {10111, "WSA_E_CANCELLED"}, {10112, "WSAEREFUSED"},
    {11001, "WSAHOST_NOT_FOUND"}, {11002, "WSATRY_AGAIN"}, {11003, "WSANO_RECOVERY"}, {11004, "WSANO_DATA"},
    {11005, "WSA_QOS_RECEIVERS"}, {11006, "WSA_QOS_SENDERS"}, {11007, "WSA_QOS_NO_SENDERS"},
    {11008, "WSA_QOS_NO_RECEIVERS"}, {11009, "WSA_QOS_REQUEST_CONFIRMED"},
    {11010, "WSA_QOS_ADMISSION_FAILURE"}, {11011, "WSA_QOS_POLICY_FAILURE"}, {11012, "WSA_QOS_BAD_STYLE"},
    {11013, "WSA_QOS_BAD_OBJECT"}, {11014, "WSA_QOS_TRAFFIC_CTRL_ERROR"}, {11015, "WSA_QOS_GENERIC_ERROR"},
    {11016, "WSA_QOS_ESERVICETYPE"}, {11017, "WSA_QOS_EFLOWSPEC"}, {11018, "WSA_QOS_EPROVSPECBUF"},
    {11019, "WSA_QOS_EFILTERSTYLE"}, {11020, "WSA_QOS_EFILTERTYPE"}, {11021, "WSA_QOS_EFILTERCOUNT"},
    {11022, "WSA_QOS_EOBJLENGTH"}, {11023, "WSA_QOS_EFLOWCOUNT"}, {11024, "WSA_QOS_EUNKOWNPSOBJ"},
    {11025, "WSA_QOS_EPOLICYOBJ"}, {11026, "WSA_QOS_EFLOWDESC"}, {11027, "WSA_QOS_EPSFLOWSPEC"},
    {11028, "WSA_QOS_EPSFILTERSPEC"}, {11029, "WSA_QOS_ESDMODEOBJ"}, {11030, "WSA_QOS_ESHAPERATEOBJ"},
    {11031, "WSA_QOS_RESERVED_PETYPE"},
};
// clang-format on
static_assert(std::size(kWSAErrorNames) == 89, "the socket error table names 89 codes");

// The cast is unchecked, so nothing but an EmulatedPacket may be put into emulatedQueue or
// heldBack.
EmulatedPacket* asPacket(BasicLink* link) { return static_cast<EmulatedPacket*>(link); }

} // namespace

// The counters start again from zero, but datagrams already held back stay held until a later one
// to their receiver releases them.
void EmulatedFaults::enable(uint64_t seed, double drop, double duplicate, double reorder) {
    bEnabled = true;
    dropProbability = drop;
    duplicateProbability = duplicate;
    reorderProbability = reorder;
    state = seed;
    dropped = duplicated = reordered = 0;
}

double EmulatedFaults::draw() {
    // SplitMix64: any seed, 0 included, gives a full-period sequence.
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 53 bits, which a double holds exactly, and the factor is 1 / 2^53. The
    // largest result is 1 - 2^-53, so with the < comparisons a probability of 0 never strikes and
    // one of 1 always does.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

QelNetwork::QelNetwork() {
    THEROLE = nullptr;
    QEL_LOG("Starting...");
    WORD versionRequested = MAKEWORD(1, 1);
    WSADATA wsaData;
    QEL_ASSERT(WSAStartup(versionRequested, & wsaData)==0);
    QEL_ASSERT(LOBYTE(wsaData.wVersion) == 1 && HIBYTE (wsaData.wVersion) == 1);
    // Set before the configuration is looked at, because the read below is skipped when there is
    // no theQel or no config.
    bEmulateLocalhost = true;
    // A root without a configuration (tests) keeps the default.
    if (theQel && theQel->config)
        bEmulateLocalhost = theQel->config->readBool(staticClass()->name, "bEmulateLocalhost", true);
    QEL_LOG("Done.");
}

QelNetwork::~QelNetwork() {
    QEL_LOG("Cleaning up...");
    heldBack.deleteChildren();
    emulatedQueue.deleteChildren();
    WSACleanup();
    QEL_LOG("Done.");
}

std::string QelNetwork::getWSAErrorString(int code) {
    for (const WSAErrorName& e : kWSAErrorNames)
        if (e.code == code) return e.name;
    // The code is logged in hexadecimal, while the table is decimal: an unknown 10000 shows up as
    // 00002710.
    QEL_LOG("Unknown WSA error: %08x", unsigned(code));
    return std::string();
}

void QelNetwork::append(const NetAddress& from, const NetAddress& to, const uint8_t* bytes, int32_t size) {
    emulatedQueue.append(new EmulatedPacket(from, to, bytes, size));
}

void QelNetwork::releaseHeldFor(const NetAddress& to) {
    for (BasicLink* link = heldBack.firstChild; link;) {
        // Taken before the move, because append relinks the packet into the other list and the
        // walk would carry on there. Walking from the front keeps the held datagrams in their
        // order.
        BasicLink* following = link->next;
        if (asPacket(link)->to.equals(to)) {
            heldBack.remove(link);
            emulatedQueue.append(link);
        }
        link = following;
    }
}

void QelNetwork::queueEmulatedPacket(const NetAddress& from, const NetAddress& to, const uint8_t* bytes,
                                     int32_t size) {
    // An empty datagram is valid even with null bytes. A rejected one returns before the draws, so
    // it does not shift the sequence of faults.
    if (size < 0 || (size > 0 && !bytes)) return;
    if (!faults.bEnabled) {
        append(from, to, bytes, size);
        // Datagrams may still be held from before the faults were disabled; they leave behind the
        // next one to their receiver.
        releaseHeldFor(to);
        return;
    }
    // Three draws for every datagram, whatever happens to it, so that one seed always
    // gives the same faults for the same traffic.
    const bool drop = faults.draw() < faults.dropProbability;
    // Drop wins over hold, and hold over duplicate. With probabilities of 0.1 for each, draws of
    // 0.50, 0.05 and 0.02 hold the datagram back, and the third draw has no effect.
    const bool hold = faults.draw() < faults.reorderProbability;
    const bool twice = faults.draw() < faults.duplicateProbability;
    if (drop) {
        ++faults.dropped;
    } else if (hold) {
        ++faults.reordered;
        heldBack.append(new EmulatedPacket(from, to, bytes, size));
        // Returning here skips the release below, which would put this datagram straight back into
        // the queue. If A and B are held and C then passes, the queue gets C, A, B; if C is
        // dropped, it gets A, B.
        return;
    } else {
        append(from, to, bytes, size);
        if (twice) {
            ++faults.duplicated;
            append(from, to, bytes, size);
        }
    }
    // What was held for this receiver comes after the datagram that overtook it.
    releaseHeldFor(to);
}

bool QelNetwork::receiveEmulatedPacket(const NetAddress& to, NetAddress& from, uint8_t* bytes, int32_t capacity,
                                       int32_t& size) {
    for (BasicLink* link = emulatedQueue.firstChild; link;) {
        EmulatedPacket* p = asPacket(link);
        // Advance before p can be deleted, since its links go with it.
        link = link->next;
        if (!p->to.equals(to)) continue;
        if (p->size > capacity) {
            QEL_LOG("Dropped an emulated datagram of %d bytes for %s: the buffer holds %d.", p->size,
                    to.toString().c_str(), capacity);
            delete p;
            continue;
        }
        // The outputs are written on success alone; when the result is false, from and size keep
        // the caller's values.
        from = p->from;
        size = p->size;
        if (size > 0) std::memcpy(bytes, p->data.get(), size_t(size));
        delete p;
        return true;
    }
    return false;
}

void QelNetwork::flushEmulatedPackets(const NetAddress& from) {
    // heldBack has to be searched as well, or a later release would bring back datagrams of the
    // flushed sender. Datagrams addressed to that sender stay queued.
    for (QelBase* list : {&emulatedQueue, &heldBack}) {
        for (BasicLink* link = list->firstChild; link;) {
            EmulatedPacket* p = asPacket(link);
            link = link->next;
            if (p->from.equals(from)) delete p;
        }
    }
    QEL_LOG("Flushed packets for %s, queue length is now %d.", from.toString().c_str(), queueLength());
}

int32_t QelNetwork::queueLength() const { return int32_t(emulatedQueue.count() + heldBack.count()); }
