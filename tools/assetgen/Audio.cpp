/*
 * Turns mono float samples into sound files, either as an MP3 through LAME or as a WAV whose
 * header is laid out byte by byte. Both writers convert with toPcm, build the complete file in
 * memory and only then open the target, so a failed encode leaves an existing file untouched. They
 * report false when opening or writing fails.
 */
#include "Audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Clamps before scaling so that loud input saturates instead of wrapping: 1.5 becomes 32767 and -1
// becomes -32767.
std::int16_t toPcm(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Low byte first, as RIFF needs on any host: 0x1234 is stored as 34 12.
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    }
}

}  // namespace

bool writeMp3(const std::string& path, const Samples& samples) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), &lame_close);
    if (!lame) {
        return false;
    }
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_brate(lame.get(), 64);
    lame_set_quality(lame.get(), 5);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0) {
        return false;
    }
    std::vector<short> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), toPcm);
    // LAME's worst case for one call, 1.25 bytes per sample plus 7200: 1000 samples get 8450
    // bytes.
    std::vector<unsigned char> out(samples.size() * 5 / 4 + 7200);
    const int n =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        return false;
    }
    std::vector<unsigned char> tail(7200);
    const int m = lame_encode_flush(lame.get(), tail.data(), static_cast<int>(tail.size()));
    if (m < 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(n));
    out.insert(out.end(), tail.begin(), tail.begin() + m);
    // The first frame was reserved for the Info tag; fill it in now that the totals are known.
    std::vector<unsigned char> tag(4096);
    // Has to follow the flush and precede closing the encoder, since the tag holds the final
    // totals. It overwrites the reserved frame in place, so the length stays the same.
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size()) {
        std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), out.begin());
    }
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    return file && std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

bool writeWav(const std::string& path, const Samples& samples) {
    std::vector<unsigned char> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Everything after the first 8 bytes: 36 bytes of remaining header plus the samples.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (const float s : samples) {
        // The cast keeps the two's complement bits, so -1 goes out as FF FF.
        put16(out, static_cast<std::uint16_t>(toPcm(s)));
    }
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    return file && std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

}  // namespace assetgen
