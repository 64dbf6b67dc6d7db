#include "host/audio_decode.h"

#include "runtime/gc.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The most channels the audio device plays: mono and stereo.
constexpr int kMaxChannels = 2;

// Four bytes as a little-endian int; -1 when they cannot be read.
int readInt(FILE* file) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) return -1;
    return int(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Two bytes as a little-endian unsigned value; -1 when they cannot be read.
int readShort(FILE* file) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, file) != 2) return -1;
    return int(b[0]) | int(b[1]) << 8;
}

// A chunk tag: four bytes and a terminating zero; empty when the four bytes cannot be read.
// A tag read whole may still begin with a zero byte, so `read` tells the two apart.
struct Tag {
    char text[5] = {};
    bool read = false;

    explicit Tag(FILE* file) {
        read = std::fread(text, 1, 4, file) == 4;
        if (!read) text[0] = 0;
    }
    bool is(const char* name) const { return std::strcmp(text, name) == 0; }
};

// The bytes from the stream's position to its end; -1 when the stream cannot seek.
long bytesLeft(FILE* file) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// The CRC of Ogg pages: polynomial 0x04c11db7, most significant bit first, starting at 0.
uint32_t oggCrc(uint32_t crc, const unsigned char* bytes, size_t count) {
    static const auto table = [] {
        struct Table {
            uint32_t entries[256];
        } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = r & 0x80000000u ? r << 1 ^ 0x04c11db7u : r << 1;
            t.entries[i] = r;
        }
        return t;
    }();
    for (size_t i = 0; i < count; ++i) crc = crc << 8 ^ table.entries[(crc >> 24) ^ bytes[i]];
    return crc;
}

uint32_t le32At(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The flag of an Ogg page's header type that marks the last page of its logical stream.
constexpr unsigned char kOggLastPage = 0x04;

// The Ogg stream from the file's position, read into memory: whole pages with correct
// checksums, up to and including the page that ends the first logical stream (or up to the
// end of the file when no page ends it). stb_vorbis checks no checksum and stops quietly
// where a file is cut, so a damaged or cut page would otherwise decode to noise or to part of
// the sound. What follows the end page (zero padding, a tag block appended by a tagging
// tool) is not read. Empty when a page before the end is damaged or cut, when there is no
// page at all, or when the stream would not fit the decoder's int length.
std::vector<unsigned char> readOggStream(FILE* file) {
    std::vector<unsigned char> stream;
    bool first = true;
    uint32_t serial = 0;
    for (;;) {
        unsigned char header[27 + 255];
        size_t got = std::fread(header, 1, 27, file);
        if (got == 0 && std::feof(file)) break;
        if (got != 27 || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return {};
        const size_t segments = header[26];
        if (std::fread(header + 27, 1, segments, file) != segments) return {};
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += header[27 + i];

        const size_t start = stream.size();
        const size_t pageSize = 27 + segments + bodySize;
        if (pageSize > size_t(INT_MAX) - start) return {};
        stream.resize(start + pageSize);
        unsigned char* page = stream.data() + start;
        std::memcpy(page, header, 27 + segments);
        if (std::fread(page + 27 + segments, 1, bodySize, file) != bodySize) return {};
        // The checksum is taken over the page with its own field zeroed.
        std::memset(page + 22, 0, 4);
        const bool intact = oggCrc(0, page, pageSize) == le32At(header + 22);
        std::memcpy(page + 22, header + 22, 4);
        if (!intact) return {};

        const uint32_t pageSerial = le32At(header + 14);
        if (first) serial = pageSerial;
        first = false;
        if ((header[5] & kOggLastPage) && pageSerial == serial) break;
    }
    return stream;
}

} // namespace

unsigned char* LoadWAV(FILE* file, int* length, int* channels, int* bytesPerSample, int* hertz) {
    // Sizes in the file are only believed up to the end of the stream: the position moves
    // forward only, so `end` bounds every chunk.
    long left = bytesLeft(file);
    if (left < 0) return nullptr;
    const long end = std::ftell(file) + left;
    auto remaining = [&] { return end - std::ftell(file); };

    if (!Tag(file).is("RIFF")) return nullptr;
    readInt(file); // the RIFF size says nothing the chunks do not
    if (!Tag(file).is("WAVE")) return nullptr;
    if (!Tag(file).is("fmt ")) return nullptr;

    int fmtSize = readInt(file);
    if (fmtSize < 16 || fmtSize > remaining()) return nullptr;
    if (readShort(file) != 1) return nullptr; // only uncompressed PCM
    int numChannels = readShort(file);
    int rate = readInt(file);
    readInt(file);   // byte rate
    readShort(file); // block alignment
    int bits = readShort(file);
    int valueBytes = bits > 0 ? bits / 8 : 0;
    if (numChannels <= 0 || valueBytes <= 0 || rate <= 0) return nullptr;
    // More channels than the device plays would be uploaded as one, a noise several times
    // too long.
    if (numChannels > kMaxChannels) return nullptr;
    const long fmtRest = long(fmtSize) - 16 + (fmtSize & 1); // with its pad byte
    if (fmtRest > 0 && std::fseek(file, fmtRest, SEEK_CUR) != 0) return nullptr;

    const long frameBytes = long(numChannels) * valueBytes;
    for (;;) {
        Tag tag(file);
        if (!tag.read || std::feof(file)) return nullptr;
        int size = readInt(file);
        if (size < 0 || size > remaining()) return nullptr;
        if (!tag.is("data")) {
            // A chunk of odd size is followed by one pad byte.
            long skip = long(size) + (size & 1);
            if (std::fseek(file, skip, SEEK_CUR) != 0) return nullptr;
            continue;
        }
        long frames = size / frameBytes;
        if (frames == 0) return nullptr;
        auto* data = static_cast<unsigned char*>(std::malloc(size_t(size)));
        if (!data) return nullptr;
        if (std::fread(data, 1, size_t(size), file) != size_t(size)) {
            std::free(data);
            return nullptr;
        }
        *length = int(frames);
        *channels = numChannels;
        *bytesPerSample = valueBytes;
        *hertz = rate;
        return data;
    }
}

unsigned char* LoadOGG(FILE* file, int* length, int* channels, int* bytesPerSample, int* hertz) {
    // The decoder reads the checked pages from memory, so it never sees what follows them.
    const std::vector<unsigned char> stream = readOggStream(file);
    if (stream.empty()) return nullptr;
    int error = 0;
    stb_vorbis* decoder =
        stb_vorbis_open_memory(stream.data(), int(stream.size()), &error, nullptr);
    if (!decoder) return nullptr;
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    const int numChannels = info.channels;
    if (numChannels <= 0 || numChannels > kMaxChannels || info.sample_rate == 0 ||
        info.sample_rate > INT_MAX) {
        stb_vorbis_close(decoder);
        return nullptr;
    }

    // One decoded frame is at most 4096 values per channel; the buffer doubles whenever less
    // room than that is left. The whole sound must stay below 2 GiB, the most an int byte
    // count can carry onwards.
    const size_t frameRoom = size_t(numChannels) * 4096;
    const size_t maxValues = size_t(INT_MAX) / sizeof(short);
    size_t capacity = frameRoom;
    size_t used = 0;
    auto* buffer = static_cast<short*>(std::malloc(capacity * sizeof(short)));
    bool failed = buffer == nullptr;
    while (!failed) {
        if (capacity - used < frameRoom) {
            if (capacity * 2 > maxValues) {
                failed = true;
                break;
            }
            auto* grown = static_cast<short*>(std::realloc(buffer, capacity * 2 * sizeof(short)));
            if (!grown) {
                failed = true;
                break;
            }
            buffer = grown;
            capacity *= 2;
        }
        int frames = stb_vorbis_get_frame_short_interleaved(decoder, numChannels, buffer + used,
                                                            int(capacity - used));
        if (frames == 0) break;
        used += size_t(frames) * size_t(numChannels);
    }
    // Decoding stops quietly at a damaged packet; the decoder's error tells it from the end.
    if (stb_vorbis_get_error(decoder) != VORBIS__no_error) failed = true;
    stb_vorbis_close(decoder);

    if (failed || used == 0) {
        std::free(buffer);
        return nullptr;
    }
    *length = int(used / size_t(numChannels));
    *channels = numChannels;
    *bytesPerSample = 2;
    *hertz = int(info.sample_rate);
    return reinterpret_cast<unsigned char*>(buffer);
}

namespace hexwend::host {

unsigned char* loadAudioStream(FILE* file, const String& path, int* length, int* channels,
                               int* bytesPerSample, int* hertz) {
    if (!file) return nullptr;
    String lower = path.ToLower();
    unsigned char* data = nullptr;
    int frames = 0, numChannels = 0, valueBytes = 0, rate = 0;
    if (lower.EndsWith(".wav")) {
        data = LoadWAV(file, &frames, &numChannels, &valueBytes, &rate);
    } else if (lower.EndsWith(".ogg")) {
        data = LoadOGG(file, &frames, &numChannels, &valueBytes, &rate);
    }
    std::fclose(file);
    if (!data) return nullptr;
    *length = frames;
    *channels = numChannels;
    *bytesPerSample = valueBytes;
    *hertz = rate;
    gc_ext_malloced(frames * numChannels * valueBytes);
    return data;
}

} // namespace hexwend::host
