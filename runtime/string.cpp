/*
 * Implements String as immutable 16-bit text over reference-counted heap blocks. Rep::alloc hands
 * out a block with count 1, the private String(Rep*) constructor adopts that count, copies retain
 * and destructors or assignments release it, and every empty string shares nullRep. Most
 * operations either return the receiver (sharing its block) when nothing would change, or size a
 * new block exactly, fill it and wrap it. Load gathers a stream's bytes and FromBytes decodes
 * them; ToUtf8 and rtAppendUtf8 encode the other way, and textTooLong routes oversize input to
 * rtError.
 */
#include "runtime/string.h"

#include "runtime/errors.h"
#include "runtime/gc.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

// Count 1 and length 0; release never frees it, whatever its count reaches, since it is static
// storage.
String::Rep String::nullRep = {1, 0};

namespace {

using Char = String::Char;

bool sameChars(const Char* a, const Char* b, int n) {
    // An empty range is equal without calling memcmp; the comparison is of raw code units, with no
    // normalisation.
    return n == 0 || std::memcmp(a, b, size_t(n) * sizeof(Char)) == 0;
}

// The most bytes text is decoded from: 8-bit text gives one character per byte, and a
// length is an int.
constexpr size_t kMaxTextBytes = size_t(INT_MAX);

// The message is non-empty, so rtError takes its fatal-error path rather than its exit-0 path.
[[noreturn]] void textTooLong() {
    rtError(String("String too long"));
}

// The bytes from the stream's position to its end, or -1 when the stream cannot tell (a pipe,
// a terminal). The position is kept.
long bytesToEnd(FILE* stream) {
    // ftell fails with -1 on unseekable streams, which becomes the "cannot tell" answer; for a
    // 100-byte file read up to position 10, the result is 90.
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(stream);
    // Seeking back restores the position, so the caller's read still starts where it was.
    if (std::fseek(stream, here, SEEK_SET) != 0) return -1;
    return end < here ? -1 : end - here;
}

} // namespace

void String::Rep::release() {
    // Unsigned step so nullRep's count can wrap without undefined behaviour.
    refs = int(unsigned(refs) - 1u);
    if (refs == 0 && this != &nullRep) std::free(this);
}

String::Rep* String::Rep::alloc(int length) {
    // Zero or negative lengths get nullRep without a retain; this is harmless because its count
    // never has to balance, as release never frees it.
    if (length <= 0) return &nullRep;
    auto* r = static_cast<Rep*>(std::malloc(sizeof(Rep) + size_t(length) * sizeof(Char)));
    // An allocation failure ends the process with status -1 after a message on standard output, so
    // callers never see null.
    if (!r) {
        std::fputs("Out of memory allocating a string\n", stdout);
        std::fflush(stdout);
        std::exit(-1);
    }
    r->refs = 1;
    r->length = length;
    return r;
}

String& String::operator=(const String& s) {
    // Retaining first keeps self-assignment from freeing the block before it is retained again.
    s.rep->retain();
    rep->release();
    rep = s.rep;
    return *this;
}

String& String::operator=(String&& s) noexcept {
    if (this != &s) {
        rep->release();
        rep = s.rep;
        // The source is left on nullRep, so its destructor releases nothing of the moved block.
        s.rep = &nullRep;
    }
    return *this;
}

String::String(const Char* chars, int n) : rep(Rep::alloc(n)) {
    if (n > 0) std::memcpy(rep->data(), chars, size_t(n) * sizeof(Char));
}

// Bytes are widened through unsigned char, so 0xE9 becomes U+00E9 rather than a sign-extended
// value; null text gives the empty string.
String::String(const char* text) : rep(Rep::alloc(text ? int(std::strlen(text)) : 0)) {
    for (int i = 0; i < rep->length; ++i)
        rep->data()[i] = Char(static_cast<unsigned char>(text[i]));
}

String::String(const char16_t* text) {
    int n = 0;
    if (text)
        while (text[n]) ++n;
    rep = Rep::alloc(n);
    if (n > 0) std::memcpy(rep->data(), text, size_t(n) * sizeof(Char));
}

String::String(int value) {
    char buf[16];
    // 16 bytes hold the longest int text, "-2147483648" (11 characters plus the terminator); n is
    // the count written.
    int n = std::snprintf(buf, sizeof buf, "%i", value);
    rep = Rep::alloc(n);
    for (int i = 0; i < n; ++i) rep->data()[i] = Char(buf[i]);
}

String String::FromChar(int c) {
    Rep* r = Rep::alloc(1);
    // Only the low 16 bits are kept: 0x1F600 becomes 0xF600.
    r->data()[0] = Char(c & 0xffff);
    return String(r);
}

String String::FromChars(const Array<int>& chars) {
    int n = chars.Length();
    Rep* r = Rep::alloc(n);
    for (int i = 0; i < n; ++i) r->data()[i] = Char(chars[i] & 0xffff);
    return String(r);
}

bool String::operator==(const String& s) const {
    return rep == s.rep ||
           (rep->length == s.rep->length && sameChars(rep->data(), s.rep->data(), rep->length));
}

int String::Find(const String& sub, int start) const {
    // Negative starts are clamped to 0; a start past n - m skips the loop and gives -1; an empty
    // sub matches at the start if start is at most n.
    if (start < 0) start = 0;
    int n = Length(), m = sub.Length();
    // i <= n - m rather than i + m <= n: a start near the top of the int range must not
    // overflow into a read outside the characters.
    for (int i = start; i <= n - m; ++i) {
        if (sameChars(rep->data() + i, sub.rep->data(), m)) return i;
    }
    return -1;
}

int String::FindLast(const String& sub) const {
    int m = sub.Length();
    // If sub is longer than the receiver, i starts negative and the result is -1; an empty sub
    // gives Length().
    for (int i = Length() - m; i >= 0; --i) {
        if (sameChars(rep->data() + i, sub.rep->data(), m)) return i;
    }
    return -1;
}

bool String::StartsWith(const String& sub) const {
    return Length() >= sub.Length() && sameChars(rep->data(), sub.rep->data(), sub.Length());
}

bool String::EndsWith(const String& sub) const {
    return Length() >= sub.Length() &&
           sameChars(rep->data() + Length() - sub.Length(), sub.rep->data(), sub.Length());
}

int String::ToInt() const {
    char buf[64];
    // At most 63 characters, low 8 bits each, go to atoi: "42abc" gives 42 and non-numeric text
    // gives 0.
    int n = Length() < 63 ? Length() : 63;
    for (int i = 0; i < n; ++i) buf[i] = char(rep->data()[i] & 0xff);
    buf[n] = 0;
    return std::atoi(buf);
}

String String::operator+(const String& s) const {
    // An empty operand returns the other one's block shared, with no copy.
    if (Length() == 0) return s;
    if (s.Length() == 0) return *this;
    Rep* r = Rep::alloc(Length() + s.Length());
    std::memcpy(r->data(), rep->data(), size_t(Length()) * sizeof(Char));
    std::memcpy(r->data() + Length(), s.rep->data(), size_t(s.Length()) * sizeof(Char));
    return String(r);
}

String String::Slice(int from, int to) const {
    int n = Length();
    // Negative indices count from the end: "hello".Slice(-3) gives from 2, "llo"; Slice(0, -1)
    // gives to 4, "hell".
    if (from < 0) {
        from += n;
        if (from < 0) from = 0;
    } else if (from > n) {
        from = n;
    }
    if (to < 0) {
        to += n;
    } else if (to > n) {
        to = n;
    }
    // A negative `to` that stays negative after adding n lands here as the empty string.
    if (to <= from) return String();
    if (from == 0 && to == n) return *this;
    return String(rep->data() + from, to - from);
}

Array<String> String::Split(const String& separator) const {
    int n = Length(), m = separator.Length();
    // An empty separator splits into single characters; an empty receiver then gives an array of
    // zero elements.
    if (m == 0) {
        Array<String> out(n);
        for (int i = 0; i < n; ++i) out[i] = FromChar(rep->data()[i]);
        return out;
    }
    int count = 0;
    // The first pass counts non-overlapping matches to size the array; with the search resuming at
    // i + m, "aaa" split by "aa" counts one.
    for (int i = Find(separator); i != -1; i = Find(separator, i + m)) ++count;
    Array<String> out(count + 1);
    if (count == 0) {
        out[0] = *this;
        return out;
    }
    int start = 0, k = 0;
    // Pieces lie between matches, so "a,,b" split by "," gives "a", "" and "b", and a trailing
    // separator leaves a final empty piece.
    for (int i = Find(separator); i != -1; i = Find(separator, i + m)) {
        out[k++] = Slice(start, i);
        start = i + m;
    }
    out[k] = Slice(start);
    return out;
}

String String::Join(const Array<String>& pieces) const {
    int count = pieces.Length();
    if (count == 0) return String();
    // A single piece is returned as is, with no separator.
    if (count == 1) return pieces[0];
    // Separator once per gap plus every piece: ", " joining three one-character pieces gives 2*2+3
    // = 7.
    int total = Length() * (count - 1);
    for (int i = 0; i < count; ++i) total += pieces[i].Length();
    Rep* r = Rep::alloc(total);
    Char* p = r->data();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            std::memcpy(p, rep->data(), size_t(Length()) * sizeof(Char));
            p += Length();
        }
        const String& piece = pieces[i];
        std::memcpy(p, piece.rep->data(), size_t(piece.Length()) * sizeof(Char));
        p += piece.Length();
    }
    return String(r);
}

String String::Replace(const String& find, const String& with) const {
    int m = find.Length();
    if (m == 0) return *this; // nothing to find: unchanged, and no endless search
    int count = 0;
    for (int i = Find(find); i != -1; i = Find(find, i + m)) ++count;
    if (count == 0) return *this;
    // Exact size from the count: "a-b-c" with "-" replaced by "--" gives 5 + 2*(2-1) = 7.
    Rep* r = Rep::alloc(Length() + count * (with.Length() - m));
    Char* p = r->data();
    int start = 0;
    for (int i = Find(find); i != -1; i = Find(find, i + m)) {
        std::memcpy(p, rep->data() + start, size_t(i - start) * sizeof(Char));
        p += i - start;
        std::memcpy(p, with.rep->data(), size_t(with.Length()) * sizeof(Char));
        p += with.Length();
        start = i + m;
    }
    // The tail after the last match; start is 0-based past it.
    std::memcpy(p, rep->data() + start, size_t(Length() - start) * sizeof(Char));
    return String(r);
}

String String::Trim() const {
    int i = 0, j = Length();
    while (i < j && rep->data()[i] <= 32) ++i;
    while (j > i && rep->data()[j - 1] <= 32) --j;
    // Any code unit up to 32, control characters included, counts as blank; nothing trimmed
    // returns the receiver.
    if (i == 0 && j == Length()) return *this;
    return Slice(i, j);
}

namespace {

template <class Map> String mapChars(const String& s, Map map) {
    int n = s.Length();
    const Char* d = s.Data();
    int first = 0;
    while (first < n && Char(map(d[first])) == d[first]) ++first;
    if (first == n) return s;
    String out(d, n);
    auto* w = const_cast<Char*>(out.Data()); // fresh representation, not yet shared
    for (int i = first; i < n; ++i) w[i] = Char(map(d[i]));
    return out;
}

} // namespace

String String::ToUpper() const {
    // What towupper and towlower change beyond ASCII depends on the current C locale.
    return mapChars(*this, [](Char c) { return std::towupper(wint_t(c)); });
}

String String::ToLower() const {
    return mapChars(*this, [](Char c) { return std::towlower(wint_t(c)); });
}

String String::FromBytes(const unsigned char* b, size_t count) {
    if (count > kMaxTextBytes) textTooLong(); // before a single byte is read
    if (count == 0) return String();
    // Either UTF-16 byte-order mark; an odd trailing byte is dropped: 7 bytes give (7-2)/2 = 2
    // characters.
    if (count >= 2 && ((b[0] == 0xfe && b[1] == 0xff) || (b[0] == 0xff && b[1] == 0xfe))) {
        bool bigEndian = b[0] == 0xfe;
        int n = int((count - 2) / 2);
        Rep* r = Rep::alloc(n);
        for (int i = 0; i < n; ++i) {
            unsigned char x = b[2 + 2 * i], y = b[3 + 2 * i];
            r->data()[i] = bigEndian ? Char(x << 8 | y) : Char(y << 8 | x);
        }
        return String(r);
    }
    // The UTF-8 mark is skipped, and the fallback below then also starts after it.
    if (count > 2 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) {
        b += 3;
        count -= 3;
    }
    // UTF-8 gives at most one character per byte, so the byte count bounds the length.
    std::vector<Char> chars;
    chars.reserve(count);
    size_t i = 0;
    bool valid = true;
    while (i < count) {
        unsigned c = b[i];
        if (c < 0x80) {
            chars.push_back(Char(c));
            i += 1;
        } else if ((c & 0xe0) == 0xc0 && i + 1 < count && (b[i + 1] & 0xc0) == 0x80) {
            chars.push_back(Char((c & 0x1f) << 6 | (b[i + 1] & 0x3f)));
            i += 2;
        } else if ((c & 0xf0) == 0xe0 && i + 2 < count && (b[i + 1] & 0xc0) == 0x80 &&
                   (b[i + 2] & 0xc0) == 0x80) {
            chars.push_back(Char((c & 0x0f) << 12 | (b[i + 1] & 0x3f) << 6 | (b[i + 2] & 0x3f)));
            i += 3;
        } else {
            // One bad sequence discards the whole decode.
            valid = false;
            break;
        }
    }
    if (valid) return String(chars.data(), int(chars.size()));
    // The whole input is reread as 8-bit, one character per byte, so "caf" followed by a lone E9
    // gives four characters ending in U+00E9.
    Rep* r = Rep::alloc(int(count));
    for (size_t k = 0; k < count; ++k) r->data()[k] = Char(b[k]);
    return String(r);
}

String String::Load(FILE* stream) {
    // A file too long for a string is refused before any of it is read; a stream of unknown
    // size, as soon as it has given too much.
    const long size = bytesToEnd(stream);
    // A size of -1 (unknown) or 0 falls through to the checked read loop.
    if (size > 0 && size_t(size) > kMaxTextBytes) textTooLong();
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, stream);
        // Comparing against the remaining room avoids overflow in bytes.size() + n.
        if (n > kMaxTextBytes - bytes.size()) textTooLong();
        bytes.insert(bytes.end(), block, block + n);
        // A short read ends the loop on end of file and on a read error alike.
        if (n < sizeof block) break;
    }
    return FromBytes(bytes.data(), bytes.size());
}

String::CString String::ToCString() const {
    std::string s(size_t(Length()), '\0');
    // Low 8 bits only: U+00E9 gives byte 0xE9, U+4E2D gives 0x2D.
    for (int i = 0; i < Length(); ++i) s[size_t(i)] = char(rep->data()[i] & 0xff);
    return CString(std::move(s));
}

void rtAppendUtf8(std::string& out, int c) {
    // Each 16-bit unit is encoded on its own, so surrogate halves each take three bytes; 0x20AC
    // gives E2 82 AC and 0xE9 gives C3 A9.
    c &= 0xffff;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

std::string String::ToUtf8() const {
    std::string out;
    // Three bytes per character is the most rtAppendUtf8 writes, so the loop never reallocates.
    out.reserve(size_t(Length()) * 3);
    for (int i = 0; i < Length(); ++i) rtAppendUtf8(out, rep->data()[i]);
    return out;
}

String rtStrdup(const String& s) {
    // An empty source gives nullRep, which is shared rather than fresh.
    if (s.Length() == 0) return String();
    return String(s.Data(), s.Length());
}
