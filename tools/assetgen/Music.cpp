/*
 * Synthesises music loops and sound effects as float sample buffers, with no recorded input.
 * music() picks a Song by name; compose() turns it into lead, bass and arpeggio notes, which
 * render() mixes into one buffer before any drums are added and the level is evened out. effect()
 * starts from a silent buffer, adds filtered noise, sweep() tones or both, and scales the result.
 * Both paths draw their waves from oscillator(). Song voices wrap round at the end of the buffer,
 * while sweep() stops there. Melodies depend on the song's seed and noise on a fixed register
 * start, so a name keeps its sound.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "Audio.h"
#include "Math.h"

namespace assetgen::sound {

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);

// The pulse waves differ only in duty cycle and share the default branch of oscillator(); a new
// wave without a case of its own would sound as a 50% pulse.
enum class Wave { Pulse12, Pulse25, Pulse50, Triangle, Saw };

// One note to mix in. Its length excludes the instrument's release, which render() adds on top.
struct Note {
    float start;   // seconds
    float length;  // seconds
    int midi;
    float volume;
};

// Equal temperament: note 69 gives 440 Hz, and note 81, twelve semitones higher, gives 880 Hz.
// Fractions of a semitone work too.
float midiToHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// Band-limited step correction (PolyBLEP) keeps the square and saw waves from aliasing harshly.
float polyBlep(float t, float dt) {
    // Just after a jump: t / dt runs from 0 to 1 within one sample step and the result climbs from
    // -1 to 0. Added to a wave that has just risen to 1, it puts a sample right on the edge at 0,
    // halfway up.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    // Just before the wrap, the mirror image: t becomes -1 to 0 and the result climbs from 0 to 1,
    // so the correction covers one step on each side of the jump.
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Returns one sample for a phase in [0, 1). dt is the phase advance per sample (frequency / rate)
// and sets the width of the edge correction. Callers keep the phase in range by subtracting its
// floor.
float oscillator(Wave wave, float phase, float dt) {
    switch (wave) {
        case Wave::Triangle: {
            // Shifted a quarter period so that a note starts at zero instead of with a click.
            float shifted = phase + 0.25f;
            shifted -= std::floor(shifted);
            // Phase 0 gives shifted 0.25 and so 1 - 4 * 0.25 = 0; phase 0.25 gives the peak of 1,
            // and phase 0.75 wraps to shifted 0 and gives -1.
            return 1.0f - 4.0f * std::abs(shifted - 0.5f);
        }
        case Wave::Saw:
            // The saw falls from 1 to -1 at the wrap, so the correction is subtracted here,
            // whereas a pulse rises there and adds it.
            return 2.0f * phase - 1.0f - polyBlep(phase, dt);
        default: {
            const float duty =
                wave == Wave::Pulse12 ? 0.125f : (wave == Wave::Pulse25 ? 0.25f : 0.5f);
            float v = phase < duty ? 1.0f : -1.0f;
            v += polyBlep(phase, dt);
            // The falling edge lies at phase == duty, so the distance is measured from there and
            // wrapped into [0, 1) before the second correction, which has the opposite sign.
            float shifted = phase - duty;
            if (shifted < 0) {
                shifted += 1.0f;
            }
            v -= polyBlep(shifted, dt);
            return v * 0.8f;
        }
    }
}

// Voice settings. Attack, decay and release are in seconds; sustain is the level, as a fraction of
// the peak, that is held after the decay.
struct Instrument {
    Wave wave;
    float attack;
    float decay;
    float sustain;
    float release;
    float vibrato;  // semitones
};

// Renders notes into the buffer; what rings past the end wraps round to the start, so the
// track loops without a seam.
void render(Samples& out, const std::vector<Note>& notes, const Instrument& ins) {
    // Used as a modulus below, so the buffer must hold at least one sample.
    const std::size_t total = out.size();
    for (const Note& n : notes) {
        const float hz = midiToHz(static_cast<float>(n.midi));
        // The release rings on after the note's nominal length, so it needs samples of its own.
        const int count = static_cast<int>((n.length + ins.release) * kRate);
        const auto first = static_cast<std::size_t>(n.start * kRate);
        float phase = 0;
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            float env;
            if (t < ins.attack) {
                env = t / ins.attack;
            } else if (t < ins.attack + ins.decay) {
                // Falls in a straight line from 1 to the sustain level. With decay 0.12 and
                // sustain 0.65, halfway through gives 1 - 0.35 * 0.5 = 0.825.
                env = 1.0f - (1.0f - ins.sustain) * (t - ins.attack) / ins.decay;
            } else {
                env = ins.sustain;
            }
            // The release scales whatever level the envelope has reached, so a note shorter than
            // its attack and decay still fades to zero.
            if (t > n.length) {
                env *= std::max(0.0f, 1.0f - (t - n.length) / ins.release);
            }
            // Vibrato at 5.5 Hz sets in after 0.12 s, so short notes stay steady and long ones
            // start in tune.
            const float vib =
                ins.vibrato > 0 && t > 0.12f ? ins.vibrato * std::sin(t * 2 * kPi * 5.5f) : 0.0f;
            const float f = hz * std::pow(2.0f, vib / 12.0f);
            const float dt = f / kRate;
            out[(first + static_cast<std::size_t>(i)) % total] +=
                oscillator(ins.wave, phase, dt) * env * n.volume;
            // Adding up the phase, rather than computing it from t, keeps the wave continuous
            // while the vibrato changes the frequency.
            phase += dt;
            phase -= std::floor(phase);
        }
    }
}

// Deterministic white noise from a linear feedback shift register, as in old sound chips.
class NoiseChip {
public:
    // Shifts a 15-bit register right and feeds the XOR of its two lowest bits into bit 14. An
    // all-zero register would stay zero for good, hence the non-zero start value.
    float next() {
        const unsigned bit = ((m_state >> 0) ^ (m_state >> 1)) & 1u;
        m_state = (m_state >> 1) | (bit << 14);
        return (m_state & 1u) ? 1.0f : -1.0f;
    }

private:
    unsigned m_state = 0x7FFF;
};

enum class Drum { Kick, Snare, Hat };

// Mixes one drum hit into the buffer, wrapping at the end as render() does. Snare and hat advance
// the shared noise register, so adding, removing or reordering hits changes the noise of those
// that follow.
void drum(Samples& out, float start, Drum kind, float volume, NoiseChip& noise) {
    const std::size_t total = out.size();
    const auto first = static_cast<std::size_t>(start * kRate);
    const float length = kind == Drum::Kick ? 0.22f : (kind == Drum::Snare ? 0.18f : 0.05f);
    const int count = static_cast<int>(length * kRate);
    float phase = 0;
    float low = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0;
        if (kind == Drum::Kick) {
            // The pitch drops quickly from 155 Hz towards 45 Hz, which makes the thump.
            const float f = 45.0f + 110.0f * std::exp(-t * 30.0f);
            phase += f / kRate;
            v = std::sin(phase * 2 * kPi) * std::exp(-t * 14.0f);
        } else if (kind == Drum::Snare) {
            const float n = noise.next();
            // A one-pole low-pass: low moves half of the way towards each new noise value, which
            // dulls the noise under the 190 Hz body tone.
            low += 0.5f * (n - low);
            phase += 190.0f / kRate;
            v = (0.7f * low + 0.35f * std::sin(phase * 2 * kPi) * std::exp(-t * 30)) *
                std::exp(-t * 18.0f);
        } else {
            const float n = noise.next();
            low += 0.6f * (n - low);
            // Subtracting the low-passed noise leaves only its high part, the hiss of the hat.
            v = (n - low) * std::exp(-t * 70.0f);
        }
        out[(first + static_cast<std::size_t>(i)) % total] += v * volume;
    }
}

// Everything that sets one song apart. It is filled by position in music(), so the order of the
// fields matters.
struct Song {
    float bpm;
    int bars;
    int key;                       // midi note of the tonic (around C3)
    std::vector<int> progression;  // scale degree of each bar's chord, repeated
    std::uint64_t seed;
    Wave lead;
    bool drums;
    bool driving;  // sixteenth-note bass and arpeggio
};

constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// Turns a scale degree, which may be negative or above 6, into a midi note of the minor scale. The
// octave is rounded down: degree -1 gives octave -1 and index 6, so key - 12 + 10 = key - 2.
int scaleNote(int key, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    const int idx = degree - octave * 7;
    return key + 12 * octave + kMinor[static_cast<std::size_t>(idx)];
}

// Builds the whole song in one buffer of exactly `bars` bars in 4/4, so the wrapped tails meet the
// first bar on the beat. The tempo must be above zero and the progression must not be empty.
Samples compose(const Song& s) {
    const float beat = 60.0f / s.bpm;
    const float bar = beat * 4;
    Samples out(static_cast<std::size_t>(bar * static_cast<float>(s.bars) * kRate), 0.0f);
    Rng rng(s.seed);
    std::vector<Note> lead;
    std::vector<Note> bass;
    std::vector<Note> arp;
    auto chordOf = [&](int b) {
        return s.progression[static_cast<std::size_t>(b) % s.progression.size()];
    };

    // Rhythms of a two-bar phrase, in eighth notes (1 starts a note).
    static const int kRhythms[4][16] = {
        {1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0},
        {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0},
        {1, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0},
        {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0},
    };
    struct Phrase {
        int rhythm;
        std::vector<int> steps;
    };
    // Draws the rhythm first and then sixteen steps, one per eighth, though only those on an onset
    // are used. The order and number of draws decide the melody a seed gives.
    auto makePhrase = [&]() {
        Phrase p{rng.irange(0, 3), {}};
        for (int i = 0; i < 16; ++i) {
            p.steps.push_back(rng.irange(-2, 2));
        }
        return p;
    };
    const Phrase a = makePhrase();
    const Phrase b = makePhrase();
    // A A B A: the phrase structure makes the melody sound written rather than random.
    const Phrase* plan[4] = {&a, &a, &b, &a};
    const float slow = s.drums ? 1.0f : 2.0f;  // the slow song stretches its melody
    // Without drums an eighth lasts a full beat, so the 16 slots fill four bars instead of two;
    // phraseBars below follows the same factor.
    const float eighth = beat / 2 * slow;
    const int phraseBars = static_cast<int>(2 * slow);
    // Degree 7 is the tonic an octave up. The value carries over from note to note and phrase to
    // phrase, so a repeated phrase repeats its steps but not necessarily its pitches.
    int degree = 7;
    for (int ph = 0; ph * phraseBars < s.bars; ++ph) {
        const Phrase& p = *plan[ph % 4];
        const bool last = (ph % 4) == 3;
        const float t0 = static_cast<float>(ph * phraseBars) * bar;
        std::vector<std::pair<int, int>> onsets;
        for (int i = 0; i < 16; ++i) {
            if (kRhythms[p.rhythm][i]) {
                onsets.push_back({i, 0});
            }
        }
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            const int i = onsets[k].first;
            // A note lasts until the next onset, and the last one until the end of the phrase at
            // slot 16.
            const int next = k + 1 < onsets.size() ? onsets[k + 1].first : 16;
            const int barIndex =
                ph * phraseBars + static_cast<int>(static_cast<float>(i) * eighth / bar);
            const int chord = chordOf(barIndex);
            degree += p.steps[static_cast<std::size_t>(i)];
            // Strong beats land on a tone of the bar's chord.
            if (i % 4 == 0) {
                // The distance above the chord's root within an octave: 0, 2 and 4 are root, third
                // and fifth. For chord 5 and degree 8 it is 3, so the melody steps down to degree
                // 7, the chord's third.
                const int rel = ((degree - chord) % 7 + 7) % 7;
                if (rel != 0 && rel != 2 && rel != 4) {
                    degree += rel == 1 || rel == 3 || rel == 5 ? -1 : 1;
                }
            }
            // Keeps the random walk within a singable range of ten scale degrees.
            degree = std::clamp(degree, 4, 13);
            if (last && k + 1 == onsets.size()) {
                degree = 7;  // phrase ends home on the tonic
            }
            const float len = static_cast<float>(next - i) * eighth * 0.92f;
            lead.push_back(
                {t0 + static_cast<float>(i) * eighth, len, scaleNote(s.key + 12, degree), 0.2f});
        }
    }
    for (int b2 = 0; b2 < s.bars; ++b2) {
        const int chord = chordOf(b2);
        const float t0 = static_cast<float>(b2) * bar;
        const int root = scaleNote(s.key - 12, chord);
        if (!s.drums) {
            bass.push_back({t0, bar * 0.5f, root, 0.3f});
            bass.push_back({t0 + bar * 0.5f, bar * 0.45f, root + 7, 0.25f});
        } else {
            const int steps = s.driving ? 8 : 4;
            for (int i = 0; i < steps; ++i) {
                const int n = (i % 4 == 2) ? root + 7 : (i % 8 == 6 ? root + 12 : root);
                bass.push_back({t0 + static_cast<float>(i) * bar / static_cast<float>(steps),
                                bar / static_cast<float>(steps) * 0.8f, n, 0.28f});
            }
        }
        // Four chord tones going up (root, third, fifth, octave), then the same four an octave
        // higher; a driving song plays this twice a bar.
        const int arpSteps = s.driving ? 16 : 8;
        const int tones[4] = {0, 2, 4, 7};
        for (int i = 0; i < arpSteps; ++i) {
            const int n = scaleNote(s.key, chord + tones[i % 4]) + (i % 8 >= 4 ? 12 : 0);
            arp.push_back({t0 + static_cast<float>(i) * bar / static_cast<float>(arpSteps),
                           bar / static_cast<float>(arpSteps) * 0.6f, n, 0.07f});
        }
    }
    render(out, lead, {s.lead, 0.01f, 0.12f, 0.65f, 0.08f, 0.12f});
    render(out, bass, {Wave::Triangle, 0.005f, 0.1f, 0.8f, 0.04f, 0.0f});
    render(out, arp, {Wave::Pulse12, 0.003f, 0.06f, 0.3f, 0.03f, 0.0f});
    if (s.drums) {
        NoiseChip noise;
        for (int b2 = 0; b2 < s.bars; ++b2) {
            const float t0 = static_cast<float>(b2) * bar;
            // Every eighth bar closes with a fill: snares on the last three eighths.
            const bool fill = b2 % 8 == 7;
            for (int i = 0; i < 8; ++i) {
                const float t = t0 + static_cast<float>(i) * beat / 2;
                // Slots are eighths, so 0 and 4 are beats one and three; the snare answers on 2
                // and 6, beats two and four.
                if (i == 0 || i == 4 || (s.driving && i == 5)) {
                    drum(out, t, Drum::Kick, 0.55f, noise);
                }
                if (i == 2 || i == 6 || (fill && i >= 5)) {
                    drum(out, t, Drum::Snare, 0.28f, noise);
                }
                drum(out, t, Drum::Hat, i % 2 == 0 ? 0.12f : 0.07f, noise);
            }
        }
    }
    // Gentle saturation and normalisation to a common loudness.
    float peak = 0;
    for (float& v : out) {
        v = std::tanh(v * 1.2f);
        peak = std::max(peak, std::abs(v));
    }
    for (float& v : out) {
        // The lower bound on the peak avoids dividing by zero when the buffer is silent.
        v *= 0.85f / std::max(peak, 1e-3f);
    }
    return out;
}

Samples make(float seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0f); }

void normalise(Samples& s, float level) {
    float peak = 0;
    for (const float v : s) {
        peak = std::max(peak, std::abs(v));
    }
    for (float& v : s) {
        v *= level / std::max(peak, 1e-3f);
    }
}

// A tone whose pitch follows a curve over time (frequency in Hz at time t).
void sweep(Samples& out, float start, float length, Wave wave, float volume,
           const std::function<float(float)>& hz, const std::function<float(float)>& envelope) {
    float phase = 0;
    const auto first = static_cast<std::size_t>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    // Stops at the end of the buffer instead of wrapping, since effects are not loops. hz gets
    // seconds since the tone began, envelope gets the fraction of its length that has passed.
    for (int i = 0; i < count && first + static_cast<std::size_t>(i) < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float dt = hz(t) / kRate;
        // A 3 ms fade-in keeps every tone free of an onset click.
        const float attack = std::min(1.0f, t / 0.003f);
        out[first + static_cast<std::size_t>(i)] +=
            oscillator(wave, phase, dt) * volume * envelope(t / length) * attack;
        phase += dt;
        phase -= std::floor(phase);
    }
}

}  // namespace

// Any name not tested here gets the last song, without an error.
Samples music(const std::string& name) {
    if (name == "Title") {
        return compose({112, 16, 48, {0, 5, 2, 6}, hashName("Title"), Wave::Pulse25, true, false});
    }
    if (name == "Stage1") {
        return compose(
            {132, 16, 45, {0, 5, 2, 6, 0, 3, 4, 4}, hashName("Stage1"), Wave::Pulse50, true, true});
    }
    if (name == "Stage2") {
        return compose({144, 16, 50, {0, 5, 6, 4}, hashName("Stage2"), Wave::Pulse25, true, true});
    }
    if (name == "Stage3") {
        return compose(
            {156, 16, 52, {0, 5, 3, 4, 0, 5, 6, 6}, hashName("Stage3"), Wave::Saw, true, true});
    }
    // No drums selects the slow layout: eight bars hold two four-bar phrases, both of them phrase
    // A.
    return compose({76, 8, 45, {0, 3, 4, 0}, hashName("GameOver"), Wave::Triangle, false, false});
}

// Builds an effect by name. Any name not tested here falls through to the alarm at the end.
Samples effect(const std::string& name) {
    if (name == "Explosion") {
        Samples s = make(0.9f);
        NoiseChip noise;
        float low = 0;
        float phase = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Noise darkens as it decays; a falling thump gives the blast its weight.
            const float cutoff = 0.05f + 0.5f * std::exp(-t * 6);
            low += cutoff * (noise.next() - low);
            phase += (40.0f + 90.0f * std::exp(-t * 12)) / kRate;
            s[i] = low * std::exp(-t * 4.5f) * 0.9f +
                   std::sin(phase * 2 * kPi) * std::exp(-t * 7) * 0.8f;
        }
        normalise(s, 0.9f);
        return s;
    }
    if (name == "Fly") {
        Samples s = make(1.6f);
        NoiseChip noise;
        float low = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float k = t / 1.6f;
            low += (0.02f + 0.3f * k) * (noise.next() - low);
            s[i] = low * std::sin(kPi * k) * 0.8f;
        }
        // A tone rising 2.2 octaves a second, from 220 Hz to about 2170 Hz after 1.5 s, over noise
        // that brightens as it swells.
        sweep(
            s, 0, 1.5f, Wave::Pulse25, 0.25f,
            [](float t) { return 220.0f * std::pow(2.0f, t * 2.2f); },
            [](float u) { return std::sin(kPi * u); });
        normalise(s, 0.8f);
        return s;
    }
    if (name == "GainGold") {
        Samples s = make(0.32f);
        sweep(
            s, 0, 0.07f, Wave::Pulse50, 0.5f, [](float) { return midiToHz(83); },
            [](float) { return 1.0f; });
        sweep(
            s, 0.07f, 0.25f, Wave::Pulse50, 0.5f, [](float) { return midiToHz(88); },
            [](float u) { return 1 - u; });
        normalise(s, 0.7f);
        return s;
    }
    if (name == "GainJewel") {
        Samples s = make(0.5f);
        const int notes[4] = {84, 88, 91, 96};
        for (int i = 0; i < 4; ++i) {
            const float f = midiToHz(static_cast<float>(notes[i]));
            // Each note starts 0.06 s after the one before and rings to the end of the buffer, so
            // the four pile up into a chord; the short pulse an octave higher adds a bright onset.
            sweep(
                s, 0.06f * static_cast<float>(i), 0.5f - 0.06f * static_cast<float>(i),
                Wave::Triangle, 0.45f, [f](float) { return f; },
                [](float u) { return (1 - u) * (1 - u); });
            sweep(
                s, 0.06f * static_cast<float>(i), 0.12f, Wave::Pulse12, 0.15f,
                [f](float) { return f * 2; }, [](float u) { return 1 - u; });
        }
        normalise(s, 0.7f);
        return s;
    }
    if (name == "GainMissile") {
        Samples s = make(0.62f);
        for (int i = 0; i < 3; ++i) {
            sweep(
                s, 0.09f * static_cast<float>(i), 0.06f, Wave::Pulse25, 0.4f,
                [](float) { return 1320.0f; }, [](float) { return 1.0f; });
        }
        // After three short beeps, a falling saw fills the rest: 0.28 + 0.34 = 0.62 s.
        sweep(
            s, 0.28f, 0.34f, Wave::Saw, 0.35f, [](float t) { return 700.0f * std::exp(-t * 4); },
            [](float u) { return 1 - u; });
        normalise(s, 0.7f);
        return s;
    }
    // "warning": a two-tone alarm, four times.
    Samples s = make(2.4f);
    for (int i = 0; i < 8; ++i) {
        const float f = i % 2 == 0 ? 880.0f : 660.0f;
        // Tones start every 0.3 s but last 0.28 s, leaving a short gap; the envelope ramps over
        // the first 5% and last 10% to soften both ends.
        sweep(
            s, 0.3f * static_cast<float>(i), 0.28f, Wave::Pulse50, 0.45f, [f](float) { return f; },
            [](float u) { return u < 0.05f ? u / 0.05f : (u > 0.9f ? (1 - u) / 0.1f : 1.0f); });
    }
    normalise(s, 0.75f);
    return s;
}

}  // namespace assetgen::sound
