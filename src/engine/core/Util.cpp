/*
 * Formats and parses text, converts it to UTF-8, blends colours, computes hashes and digests, and
 * finds or creates the folders that hold the program's data. The functions keep nothing between
 * calls, so they can be called in any order. The printf-style functions all end in vformatString,
 * and both number parsers start with skipSpace. md5WithKey feeds the key and then the data through
 * one Md5 object, whose finish sends its padding through the same update. applicationDataFolder
 * extends the path from commonAppDataFolder and creates it one level at a time, parent first.
 */
#include "engine/core/Util.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/TextEncoding.h"
#include "qelplat/files.h"

// ---------------------------------------------------------------------------
// Text

namespace {
constexpr size_t kFormatBuffer = 65536; // results hold at most 65535 characters
}

// Works on a copy of the argument list, so the caller's own list is not consumed. A null format or
// a formatting error gives an empty string. A result of 70000 characters comes back as its first
// 65535.
std::string vformatString(const char* fmt, va_list args) {
    if (!fmt) return std::string();
    char buffer[kFormatBuffer];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // vsnprintf cuts a longer result at the buffer's end.
    size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
    return std::string(buffer, length);
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformatString(fmt, args);
    va_end(args);
    return text;
}

void formatInto(std::string& out, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The text is complete before `out` is assigned, so an argument may point into the old
    // contents of `out`.
    out = vformatString(fmt, args);
    va_end(args);
}

void toLower(std::string& text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void toUpper(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string programTextToUtf8(std::string_view text, std::span<const char32_t> glyphs) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A glyph code needs both following bytes inside the text with their top bits set;
        // otherwise the 0x1F is handled as an ordinary byte below.
        if (c == 0x1F && i + 2 < text.size() && (text[i + 1] & 0x80) && (text[i + 2] & 0x80)) {
            // Each byte gives seven bits, the high part first: 1F 81 82 is 1 * 128 + 2 = 130.
            const size_t code = size_t(text[i + 1] & 0x7F) << 7 | size_t(text[i + 2] & 0x7F);
            textcode::appendUtf8(code < glyphs.size() ? glyphs[code] : char32_t(0xFFFD), out);
            i += 3;
            continue;
        }
        const size_t start = i;
        char32_t cp = 0;
        // UTF-8 is tried before Windows-1252, so a valid sequence is copied whole, from `start` to
        // where the call left `i`. A byte that begins no valid sequence is converted alone, and
        // the scan goes on at the next byte.
        if (c >= 0x80 && textcode::nextCodePoint(text, i, cp)) {
            out.append(text.substr(start, i - start));
            continue;
        }
        textcode::appendUtf8(textcode::cp1252Character(c), out);
        ++i;
    }
    return out;
}

namespace {
// The white space scanf skips before a number.
const char* skipSpace(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}
} // namespace

// Reads leading digits after optional white space and one sign, and ignores what follows: "
// -42abc" gives -42. Text without a digit there gives 0.
int parseInt(const std::string& text) {
    const char* p = skipSpace(text.c_str());
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    // Accumulate as a negative number so that INT_MIN fits; saturate on overflow.
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 - (*p - '0');
        // Holding the value one below INT_MIN keeps the next multiplication by ten well inside
        // long long however many digits follow, and still marks the number as out of range for
        // both signs.
        if (value < static_cast<long long>(INT_MIN) - 1) value = static_cast<long long>(INT_MIN) - 1;
    }
    if (negative) return value < INT_MIN ? INT_MIN : static_cast<int>(value);
    // INT_MIN itself has no positive counterpart: "2147483648" accumulates to -2147483648 and
    // comes back as INT_MAX.
    return -value > INT_MAX ? INT_MAX : static_cast<int>(-value);
}

double parseDouble(const std::string& text) {
    const char* p = skipSpace(text.c_str());
    const char* end = text.c_str() + text.size();
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading plus.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A second sign must be refused by hand, since from_chars accepts a minus and would read "+-5"
    // as -5.
    if (*p == '+' || *p == '-') return 0.0;
    // from_chars reads the "C" notation whatever the locale.
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    // from_chars leaves `value` unchanged when the number is out of range, so the result has to be
    // chosen here.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as scanf gives them.
        std::string digits(p, result.ptr);
        size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string::npos && digits.find('-', e) != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// Removes the first line from `text` and returns it without its line ending: "ab\r\ncd" returns
// "ab" and leaves "cd". Without a line feed the whole text is returned and `text` becomes empty,
// so a last line looks the same with or without its line feed.
std::string popLine(std::string& text) {
    size_t lf = text.find('\n');
    std::string line;
    if (lf == std::string::npos) {
        line.swap(text);
        return line;
    }
    size_t end = (lf > 0 && text[lf - 1] == '\r') ? lf - 1 : lf;
    line = text.substr(0, end);
    text.erase(0, lf + 1);
    return line;
}

// ---------------------------------------------------------------------------
// Colour

namespace {
// Low 8 bits of a float truncated toward zero, defined for every value.
uint32_t wrapChannel(float v) {
    // Infinities and NaN have no remainder to take, so they become 0.
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(static_cast<double>(v));
    double m = std::fmod(t, 256.0);
    // fmod keeps the sign of its first operand, so -10 stays -10 and needs 256 added to become
    // 246.
    if (m < 0) m += 256.0;
    return static_cast<uint32_t>(m) & 0xFF;
}
} // namespace

// Alpha is blended like the other three channels. A `t` outside 0 to 1 wraps instead of clamping:
// from 100 to 200 at t = 2 gives 300, stored as 44. At t = 0.5, 0 to 255 gives 127.5, stored as
// 127.
uint32_t lerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        float ca = static_cast<float>((a >> shift) & 0xFF);
        float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= wrapChannel(ca + (cb - ca) * t) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Hashes and digests

uint32_t stringHash(const char* text) {
    uint32_t h = 0;
    if (!text) return h;
    for (const char* p = text; *p; ++p) {
        // Bytes above 127 count as negative numbers whether or not the platform's char is signed,
        // so the hash is the same everywhere. 0xE9 adds -23 modulo 2^32.
        int32_t c = static_cast<int8_t>(*p);
        // Unsigned arithmetic wraps modulo 2^32. "ab" gives 97 * 33 + 98 = 3299; null and empty
        // text both give 0.
        h = h * 33u + static_cast<uint32_t>(c);
    }
    return h;
}

namespace {

// MD5 after RFC 1321.
class Md5 {
public:
    // Input may arrive in pieces of any length. A block is transformed as soon as it is full, so
    // `fill_` is below 64 between calls.
    void update(const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            block_[fill_++] = data[i];
            if (fill_ == 64) {
                transform(block_);
                fill_ = 0;
            }
        }
        total_ += n;
    }
    Digest16 finish() {
        // The length must be taken before padding, because update also counts the padding bytes in
        // `total_`.
        uint64_t bits = total_ * 8;
        uint8_t pad = 0x80;
        // A one bit and then zeros bring the block to byte 56, leaving room for the length. If 56
        // or more bytes are already in use, the zeros run through the end of this block into the
        // next.
        update(&pad, 1);
        uint8_t zero = 0;
        while (fill_ != 56) update(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
        // These eight bytes fill the block exactly and trigger the last transform, so `state_` is
        // final only after this call. The object cannot be reused for another digest.
        update(length, 8);
        Digest16 d;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) d.bytes[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
        return d;
    }

private:
    // The shift must stay between 1 and 31, as the amounts in S do; 0 would make the right shift
    // 32, which is undefined.
    static uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
    void transform(const uint8_t* block) {
        static const uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
            0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
            0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
            0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
            0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
            0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
            0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
            0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
            0xeb86d391};
        static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        // The words are assembled low byte first from single bytes, so the result does not depend
        // on the machine's byte order.
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
                   uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        // Four rounds of sixteen steps each use all sixteen words, in a different order. Step 16
        // starts at word (5 * 16 + 1) % 16 = 1, step 32 at word 5 and step 48 at word 0.
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            uint32_t next = b + rotl(a + f + K[i] + m[g], S[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // Adding to the old state, rather than replacing it, chains each block to the ones before
        // it.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint8_t block_[64] = {};
    size_t fill_ = 0;
    uint64_t total_ = 0;
};

} // namespace

// The key goes in before the data, low byte first on every machine: 0x01020304 is hashed as 04 03
// 02 01. Null or empty data gives the digest of the key alone.
Digest16 md5WithKey(const void* data, int length, uint32_t key) {
    Md5 md5;
    uint8_t keyBytes[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                           static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
    md5.update(keyBytes, 4);
    if (length > 0 && data) md5.update(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    return md5.finish();
}

bool digestEquals(const Digest16& a, const Digest16& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

namespace {
// Holds the effect of eight single-bit CRC steps for each byte value, computed at compile time.
// Entry 128 is shifted seven times down to 1, and the eighth step turns it into 0xEDB88320.
struct Crc32Table {
    uint32_t entries[256];
    constexpr Crc32Table() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr Crc32Table kCrcTable;
} // namespace

// Returning 0 for no data agrees with the algorithm, whose initial and final inversions cancel
// when no byte comes between them.
uint32_t crc32(const void* data, int length) {
    if (length <= 0 || !data) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) c = kCrcTable.entries[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// Time

std::string timestampString(int64_t time) {
    // Time 0 gives "1970-01-01 00.00.00". A time whose year cannot be represented gives the
    // all-zero text of the same shape.
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return "0000-00-00 00.00.00";
    char text[64];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &parts);
    return std::string(text, n);
}

// ---------------------------------------------------------------------------
// File system

bool fileExists(const std::string& path) { return plat::pathExists(path); }

bool copyFile(const std::string& from, const std::string& to) {
    return plat::copyRegularFile(from, to, false);
}

// The per-user data home of the XDG base directories ($XDG_DATA_HOME, else
// ~/.local/share), created private when missing; "." when there is no home.
std::string commonAppDataFolder() {
    std::string folder = plat::environmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, as if the variable were not set.
    if (!folder.empty() && folder[0] == '/') {
        plat::makeDirectory(folder, 0700);
        return folder;
    }
    std::string home = plat::homeFolder();
    if (home.empty()) return ".";
    folder = home + "/.local";
    plat::makeDirectory(folder, 0700);
    folder += "/share";
    plat::makeDirectory(folder, 0700);
    return folder;
}

// The folder is private to the user: mode 0700, never opened to other users.
void createSharedDirectory(const std::string& path) { plat::makeDirectory(path, 0700); }

// Returns a path ending in a slash, so a file name can be appended directly. `forFiles` matters
// only when the environment variable supplies the folder: with "/media/x" it selects
// "/media/x/3.60int/", and without it "./" is returned and nothing is created.
std::string applicationDataFolder(bool forFiles) {
    std::string u3 = plat::environmentVariable("U3_APP_DATA_PATH");
    // Only an absolute path is taken: a relative one would follow the current folder.
    if (!u3.empty() && u3[0] == '/') {
        if (!forFiles) return "./";
        std::string folder = u3 + "/3.60int";
        createSharedDirectory(folder);
        return folder + "/";
    }
    std::string folder = commonAppDataFolder();
    folder += "/Morvasse studios";
    createSharedDirectory(folder);
    folder += "/TQZ";
    createSharedDirectory(folder);
    folder += "/3.60int";
    createSharedDirectory(folder);
    return folder + "/";
}
