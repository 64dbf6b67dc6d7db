// Sound file decoding: the WAV reader on files written here and by sox, damaged and cut
// files, Ogg Vorbis files made by oggenc and damaged ones, and the host's LoadAudioData
// with its ending test and byte count.
#include "host/audio_decode.h"
#include "host/rt_game.h"
#include "runtime/gc.h"
#include "tests/audio/audio_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hexwend::testing {
namespace {

// Results of one decoder call. The -7 start values let a test see that a failing decoder left its
// four outputs unwritten. `ok` is set only when the decoder returns a buffer.
struct Decoded {
    bool ok = false;
    int length = -7, channels = -7, bytesPerSample = -7, hertz = -7;
    std::string bytes;
};

using Decoder = unsigned char* (*)(FILE*, int*, int*, int*, int*);

// Each test writes its files into a fresh TempFolder. Files are then read back either from bytes
// built in the test or from ones made by the sox and oggenc command-line tools.
class DecodeTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops the test when the folder could not be made, so no later path under
    // `dir` points nowhere.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }

    // A failed write is only recorded as a non-fatal failure and the path is still returned, so
    // the decode that follows then fails to open it and reports that too.
    std::string put(const std::string& name, const std::string& bytes) {
        std::string path = dir / name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // Opens the file in binary mode, hands it to the decoder and closes it here afterwards. On an
    // open failure it returns `d` untouched: `ok` false and every field at -7.
    Decoded decodeFile(Decoder decoder, const std::string& path) {
        Decoded d;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            ADD_FAILURE() << "cannot open " << path;
            return d;
        }
        unsigned char* data = decoder(file, &d.length, &d.channels, &d.bytesPerSample, &d.hertz);
        std::fclose(file);
        if (data) {
            d.ok = true;
            // The buffer holds `length` frames of `channels` samples of `bytesPerSample` bytes.
            // For example, 11025 × 2 × 2 = 44100 bytes for the first WAV case. The size_t casts
            // keep the product out of int range limits. The copy is taken before the buffer is
            // released with std::free.
            d.bytes.assign(reinterpret_cast<char*>(data),
                           size_t(d.length) * size_t(d.channels) * size_t(d.bytesPerSample));
            std::free(data);
        }
        return d;
    }

    Decoded decode(Decoder decoder, const std::string& bytes) {
        // Every call writes the same name, so each case overwrites the file of the case before it.
        return decodeFile(decoder, put("sound.bin", bytes));
    }

    // A sound made by sox from its arguments (output options and effects), as `name`.
    std::string soxFile(const std::string& name, const std::string& output,
                        const std::string& effects) {
        std::string path = dir / name;
        // `-n` is sox's null input, so the sound comes wholly from the effects. The path is
        // single-quoted for the shell. A failed command is recorded, but the path is returned
        // anyway.
        EXPECT_TRUE(run("sox -n " + output + " '" + path + "' " + effects)) << "sox " << output;
        return path;
    }

    // A file made by oggenc from a sox-made WAV.
    std::string oggFile(const std::string& name, const std::string& output,
                        const std::string& effects) {
        // The WAV is kept beside the Ogg file as `name + ".wav"`; OggFilesMadeByOggenc reads it
        // back as the reference for loudness.
        std::string wav = soxFile(name + ".wav", output, effects);
        std::string path = dir / name;
        EXPECT_TRUE(run("oggenc -Q -q 3 -o '" + path + "' '" + wav + "'")) << "oggenc";
        return path;
    }

    TempFolder dir;
};

// 16-bit samples of one side of a decoded sound.
std::vector<double> side16(const Decoded& d, int side) {
    std::vector<double> out;
    // Samples are interleaved 16-bit little-endian, so side s starts at byte 2s and steps 2 ×
    // channels bytes per frame. For stereo side 1 that means bytes 2–3, then 6–7, and so on. `i +
    // 1 < size` stops before a lone trailing byte.
    for (size_t i = size_t(side) * 2; i + 1 < d.bytes.size(); i += size_t(d.channels) * 2) {
        // The low byte is OR-ed with the high byte shifted up, then cast to int16_t to recover the
        // sign. Bytes 0x00 0x80 give -32768, which is -1.0 after the division.
        out.push_back(int16_t(uint8_t(d.bytes[i]) | uint8_t(d.bytes[i + 1]) << 8) / 32768.0);
    }
    return out;
}

// --- WAV ---------------------------------------------------------------------------------

TEST_F(DecodeTest, WavLayoutsThatLoad) {
    WavFormat stereo16{1, 2, 44100, 16, 0};
    WavFormat mono8{1, 1, 8000, 8, 0};
    WavFormat fmt18 = stereo16;
    // `extraBytes` lengthens the fmt chunk past 16 bytes. fmt18 gives an 18-byte chunk, and fmt17
    // an odd 17-byte one that needs a pad byte after it.
    fmt18.extraBytes = 2;
    WavFormat fmt17 = stereo16;
    fmt17.extraBytes = 1;
    std::string pcm(44100, '\0');
    // The repeating i × 7 pattern makes a shifted or misplaced byte show in the byte-for-byte
    // comparison.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = char(i * 7);
    // A LIST chunk as writers make it: its one entry of odd size padded inside.
    std::string list = chunk("LIST", std::string("INFOISFT\x05\0\0\0hexw\0\0", 18));

    // `length` counts frames: 44100 data bytes / (2 channels × 2 bytes) = 11025. In the last case,
    // 10 bytes / 4 = 2 whole frames, so only the first 8 bytes are expected and the partial frame
    // is dropped.
    struct Case {
        const char* name;
        std::string file;
        int length, channels, bytesPerSample, hertz;
        std::string data;
    } cases[] = {
        {"16-bit stereo, 44 100 data bytes", riffWave(fmtChunk(stereo16) + chunk("data", pcm)),
         11025, 2, 2, 44100, pcm},
        {"LIST chunk between fmt and data",
         riffWave(fmtChunk(stereo16) + list + chunk("data", pcm)), 11025, 2, 2, 44100, pcm},
        {"18-byte fmt chunk", riffWave(fmtChunk(fmt18) + chunk("data", pcm)), 11025, 2, 2, 44100,
         pcm},
        {"8-bit mono", riffWave(fmtChunk(mono8) + chunk("data", pcm.substr(0, 800))), 800, 1, 1,
         8000, pcm.substr(0, 800)},
        {"odd-sized chunk before data, with its pad byte",
         riffWave(fmtChunk(mono8) + chunk("junk", "abc") + '\0' + chunk("data", pcm.substr(0, 9))),
         9, 1, 1, 8000, pcm.substr(0, 9)},
        {"odd-sized LIST chunk with its pad byte",
         riffWave(fmtChunk(stereo16) + chunk("LIST", std::string("INFOICMT\x03\0\0\0ab\0", 15)) +
                  '\0' + chunk("data", pcm)),
         11025, 2, 2, 44100, pcm},
        {"odd-sized fmt chunk with its pad byte",
         riffWave(fmtChunk(fmt17) + '\0' + chunk("data", pcm)), 11025, 2, 2, 44100, pcm},
        {"chunk whose tag begins with a zero byte",
         riffWave(fmtChunk(mono8) + chunk(std::string("\0\0\0\0", 4), "abcd") +
                  chunk(std::string("\0ab\0", 4), "") + chunk("data", pcm.substr(0, 9))),
         9, 1, 1, 8000, pcm.substr(0, 9)},
        {"data not a whole number of frames",
         riffWave(fmtChunk(stereo16) + chunk("data", pcm.substr(0, 10))), 2, 2, 2, 44100,
         pcm.substr(0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(LoadWAV, c.file);
        EXPECT_TRUE(d.ok);
        // Skipping the field checks after a failed decode avoids a cascade of messages about -7
        // values.
        if (!d.ok) continue;
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(d.hertz, c.hertz);
        EXPECT_EQ(d.bytes, c.data);
    }
}

TEST_F(DecodeTest, DamagedWavGivesNone) {
    WavFormat good{1, 2, 44100, 16, 0};
    // Copies the good format and applies one change, so each case departs from a loading file in a
    // single field.
    auto with = [&](auto change) {
        WavFormat f = good;
        change(f);
        return f;
    };
    // 100 bytes is 25 whole frames of 16-bit stereo, so these cases fail for their named fault,
    // not for a short data chunk.
    std::string data = chunk("data", std::string(100, '\x11'));
    std::string fmt = fmtChunk(good);

    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"not RIFF", "RIFX" + riffWave(fmt + data).substr(4)},
        {"RIFF without WAVE", "RIFF" + le32(100) + "AVI " + fmt + data},
        {"LIST chunk before fmt", riffWave(chunk("LIST", "INFO") + fmt + data)},
        {"float samples", riffWave(fmtChunk(with([](WavFormat& f) { f.formatTag = 3; })) + data)},
        {"fmt size below 16", riffWave(fmtChunk(good, 12) + data)},
        {"fmt size 0", riffWave(fmtChunk(good, 0) + data)},
        {"fmt size past the end", riffWave(fmtChunk(good, 0x7fffffff) + data)},
        {"zero channels", riffWave(fmtChunk(with([](WavFormat& f) { f.channels = 0; })) + data)},
        // The device plays one or two channels; three would be taken for one.
        {"three channels", riffWave(fmtChunk(with([](WavFormat& f) { f.channels = 3; })) +
                                    chunk("data", sine16(440, 44100, 100, 3)))},
        {"zero bits", riffWave(fmtChunk(with([](WavFormat& f) { f.bits = 0; })) + data)},
        {"4-bit samples", riffWave(fmtChunk(with([](WavFormat& f) { f.bits = 4; })) + data)},
        {"zero rate", riffWave(fmtChunk(with([](WavFormat& f) { f.rate = 0; })) + data)},
        {"negative data size", riffWave(fmt + chunk("data", std::string(100, 'x'), 0xfffffff0))},
        {"data size past the end", riffWave(fmt + chunk("data", std::string(100, 'x'), 1 << 30))},
        {"largest data size", riffWave(fmt + chunk("data", std::string(100, 'x'), 0x7fffffff))},
        {"empty data", riffWave(fmt + chunk("data", ""))},
        {"data smaller than one frame", riffWave(fmt + chunk("data", "abc"))},
        // A chunk size of -8 would lead back to the same chunk again and again.
        {"negative size of another chunk", riffWave(fmt + chunk("LIST", "", 0xfffffff8) + data)},
        {"another chunk past the end", riffWave(fmt + chunk("LIST", "INFO", 5000) + data)},
        {"no data chunk", riffWave(fmt + chunk("LIST", "INFO"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(LoadWAV, c.file);
        EXPECT_FALSE(d.ok);
        // The decoder must fail before writing any output, not part-way through.
        EXPECT_EQ(d.length, -7) << "outputs are left alone on failure";
    }
}

TEST_F(DecodeTest, WavCutAnywhereGivesNone) {
    // Two extra fmt bytes plus a LIST chunk put several chunk boundaries in the file, and every
    // one of them gets cut through.
    WavFormat f{1, 2, 22050, 16, 2};
    std::string file = riffWave(fmtChunk(f) + chunk("LIST", "INFOabcd") +
                                chunk("data", sine16(440, 22050, 16, 2)));
    // Proves the whole file loads, so each failure below comes from the cut alone.
    ASSERT_TRUE(decode(LoadWAV, file).ok);
    // Every prefix from 0 up to size - 1 bytes must be refused, including those cut inside the
    // sample data.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        EXPECT_FALSE(decode(LoadWAV, file.substr(0, cut)).ok) << "cut at " << cut;
    }
}

// A 0.5 s tone gives 11025 frames at 22050 Hz and 4000 at 8000 Hz.
TEST_F(DecodeTest, WavFilesMadeBySox) {
    struct Case {
        const char* output;
        bool ok;
        int length, channels, bytesPerSample, hertz;
    } cases[] = {
        {"-r 22050 -c 2 -b 16", true, 11025, 2, 2, 22050},
        {"-r 8000 -c 1 -b 8", true, 4000, 1, 1, 8000},
        // sox writes 24-bit samples with the extensible format tag, which is not plain PCM.
        {"-r 44100 -c 1 -b 24", false, 0, 0, 0, 0},
        // Plain PCM, but more channels than the device plays.
        {"-r 22050 -c 3 -b 16 -t wavpcm", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Decoded d = decodeFile(LoadWAV, soxFile("sox.wav", c.output, "synth 0.5 sine 440"));
        ASSERT_EQ(d.ok, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(d.hertz, c.hertz);
        // Only 16-bit sounds are checked for pitch. Side 1 is the second channel, and 2 Hz is the
        // allowed error.
        if (c.bytesPerSample == 2) {
            EXPECT_NEAR(frequency(side16(d, 1), c.hertz), 440, 2);
        }
    }
}

// --- Ogg Vorbis --------------------------------------------------------------------------

TEST_F(DecodeTest, OggFilesMadeByOggenc) {
    struct Case {
        const char* output;
        bool ok;
        int channels, hertz;
    } cases[] = {
        {"-r 44100 -c 2 -b 16", true, 2, 44100},
        {"-r 22050 -c 1 -b 16", true, 1, 22050},
        // More channels than the device plays.
        {"-r 22050 -c 3 -b 16", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Each case remakes tone.ogg and tone.ogg.wav, overwriting the previous case's files.
        std::string ogg = oggFile("tone.ogg", c.output, "synth 1 sine 440");
        Decoded d = decodeFile(LoadOGG, ogg);
        ASSERT_EQ(d.ok, c.ok);
        if (!c.ok) continue;
        Decoded source = decodeFile(LoadWAV, ogg + ".wav");
        ASSERT_TRUE(source.ok);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.bytesPerSample, 2);
        EXPECT_EQ(d.hertz, c.hertz);
        EXPECT_EQ(d.length, c.hertz); // one second, cut exactly by the last granule position
        for (int side = 0; side < c.channels; ++side) {
            std::vector<double> s = side16(d, side), original = side16(source, side);
            EXPECT_NEAR(frequency(s, c.hertz), 440, 2);
            // The lossy encoding may change the wave, but its level should stay within 5% of the
            // source WAV on each side.
            EXPECT_NEAR(rms(s) / rms(original), 1.0, 0.05);
        }
    }
}

TEST_F(DecodeTest, DamagedOggGivesNone) {
    std::string good = readFile(oggFile("good.ogg", "-r 44100 -c 2 -b 16", "synth 2 sine 440"));
    // The file must be large enough for the middle-of-file edits below to fall inside it.
    ASSERT_GT(good.size(), 4000u);
    ASSERT_TRUE(decode(LoadOGG, good).ok);

    std::string garbled = good;
    // XOR with 0x5a flips bits in 64 bytes starting halfway through the file.
    for (size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) garbled[i] ^= 0x5a;
    std::string noise(20000, '\0');
    // Deterministic noise computed from the index, identical on every run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);

    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"noise", noise},
        {"Ogg page header then noise", good.substr(0, 58) + noise},
        {"a WAV file", toneWav(440, 0.1)},
        {"cut in the middle", good.substr(0, good.size() / 2 + 17)},
        {"bytes garbled in the middle", garbled},
        {"bytes garbled in the middle, zeros after the last page",
         garbled + std::string(512, '\0')},
        {"cut in the middle, zeros after",
         good.substr(0, good.size() / 2 + 17) + std::string(512, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(LoadOGG, c.file);
        EXPECT_FALSE(d.ok);
        // Outputs must stay unwritten on failure, as for WAV.
        EXPECT_EQ(d.length, -7);
    }
}

// An ID3v1 tag block as tagging tools append it to a file: "TAG", title, artist, album, year,
// comment, genre.
std::string id3v1Tag() {
    auto field = [](const std::string& text, size_t size) {
        // Pads with zero bytes to `size`, or cuts longer text. `size - min(size, len)` avoids
        // unsigned wrap-around. The block totals 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes.
        return text.substr(0, size) + std::string(size - std::min(size, text.size()), '\0');
    };
    return "TAG" + field("Days", 30) + field("Hexwend", 30) + field("", 30) + field("2024", 4) +
           field("", 30) + '\x0c';
}

TEST_F(DecodeTest, OggPlaysWhateverFollowsItsLastPage) {
    std::string good = readFile(oggFile("good.ogg", "-r 22050 -c 2 -b 16", "synth 1 sine 440"));
    // The file with nothing appended; every case must decode to exactly these samples.
    Decoded reference = decode(LoadOGG, good);
    ASSERT_TRUE(reference.ok);

    struct Case {
        const char* name;
        // The last case appends the first 27 bytes of the file: the fixed part of an Ogg page
        // header, with no segment table or body after it.
        std::string after;
    } cases[] = {
        {"zero padding", std::string(4096, '\0')},
        {"one zero byte", std::string(1, '\0')},
        {"an ID3v1 tag block", id3v1Tag()},
        {"text", "trailing"},
        {"a page header with nothing after it", good.substr(0, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(LoadOGG, good + c.after);
        EXPECT_TRUE(d.ok);
        if (!d.ok) continue;
        EXPECT_EQ(d.length, reference.length);
        EXPECT_EQ(d.channels, reference.channels);
        EXPECT_EQ(d.hertz, reference.hertz);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing both sample buffers.
        EXPECT_TRUE(d.bytes == reference.bytes) << "the same samples";
    }
}

// --- The host's LoadAudioData ------------------------------------------------------------

int openDescriptors() {
    int n = 0;
    // Counts entries in /proc/self/fd, so it works only on Linux. Any descriptor the iteration
    // itself opens is counted alike in both calls.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(DecodeTest, HostLoadsByLowerCasedEnding) {
    RtGlfwGame host; // without a started window system: only its files are used
    // 0.25 s at 22050 Hz is 5512.5 frames, expected as 5512 in mono. The Ogg tone of 0.5 s is
    // 11025 stereo frames.
    std::string wav = toneWav(440, 0.25, 22050);
    std::string ogg = readFile(oggFile("tune.ogg", "-r 22050 -c 2 -b 16", "synth 0.5 sine 330"));

    struct Case {
        const char* name;
        const std::string* bytes;
        bool ok;
        int length, channels;
    } cases[] = {
        {"tone.wav", &wav, true, 5512, 1},   {"TONE.WAV", &wav, true, 5512, 1},
        {"Tone.Wav", &wav, true, 5512, 1},   {"tune.ogg", &ogg, true, 11025, 2},
        {"TUNE.OGG", &ogg, true, 11025, 2},  {"tone.mp3", &wav, false, 0, 0},
        {"tone.wav.bak", &wav, false, 0, 0}, {"tune.wav", &ogg, false, 0, 0},
        {"tone", &wav, false, 0, 0},
    };
    // Taken once before all cases, including the missing file, so a descriptor leaked anywhere
    // shows at the end.
    int descriptors = openDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = put(c.name, *c.bytes);
        // A successful load must add exactly its buffer size to this counter, for example 5512 × 1
        // × 2 = 11024 bytes for tone.wav. A refused load must add nothing.
        int before = gc_ext_new_bytes.load();
        int length = 0, channels = 0, bytesPerSample = 0, hertz = 0;
        unsigned char* data =
            host.LoadAudioData(String(path.c_str()), &length, &channels, &bytesPerSample, &hertz);
        EXPECT_EQ(data != nullptr, c.ok);
        // std::free on a null pointer does nothing, so this also covers the refused cases.
        std::free(data);
        if (!c.ok) {
            EXPECT_EQ(gc_ext_new_bytes.load(), before);
            continue;
        }
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bytesPerSample, 2);
        EXPECT_EQ(hertz, 22050);
        EXPECT_EQ(gc_ext_new_bytes.load() - before, length * channels * bytesPerSample);
    }
    int length = 0, channels = 0, bytesPerSample = 0, hertz = 0;
    // A path that does not exist yields null.
    EXPECT_EQ(host.LoadAudioData(String((dir / "missing.wav").c_str()), &length, &channels,
                                 &bytesPerSample, &hertz),
              nullptr);
    EXPECT_EQ(openDescriptors(), descriptors) << "every opened file is closed again";
}

} // namespace
} // namespace hexwend::testing
