// The sound synthesiser run at build time: reads every recipe file (JSON) and writes one 16-bit
// WAV per clip. Recipes are meant to be read and tuned by hand; see assets/sounds/README.md for the
// format. Everything is deterministic: the same recipe gives the same file on every machine.
//
//   breadfront_synth --recipes DIR --out DIR [--only NAME]
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Times in seconds become sample positions by multiplying with this. The reverb's delay lengths
// are given in samples, so they would change in time if the rate did.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---- small helpers ------------------------------------------------------------------------------

struct Rng {
    uint64_t s;
    // The multiply and add spread seeds that differ by little, such as those of neighbouring
    // layers, far apart; the first number is thrown away.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) { Next(); }
    // A 64-bit linear congruential step whose top five bits choose how far the 32 output bits are
    // rotated. Drawing through a standard library distribution instead would tie the clips to one
    // library's implementation.
    uint32_t Next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        uint32_t x = uint32_t(((s >> 18) ^ s) >> 27), r = uint32_t(s >> 59);
        // The mask keeps the left shift at 0 when r is 0; a shift by 32 would be undefined.
        return (x >> r) | (x << ((32 - r) & 31));
    }
    double Unit() { return Next() / 4294967296.0; }
    double Range(double a, double b) { return a + (b - a) * Unit(); }
    double Bipolar() { return Unit() * 2 - 1; }
};

// Turns a recipe or wave name into a seed, so renaming a recipe changes its random choices and
// with them its sound. The values of std::hash may differ between libraries and would break the
// promise of equal files. The bytes are taken as unsigned so that the result does not depend on
// the sign of char.
uint64_t HashName(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

struct Stereo {
    std::vector<float> l, r;
    // Grows both channels with silence and never shrinks them. The test looks at l alone, so code
    // that resizes by hand has to keep l and r equally long.
    void Ensure(size_t n) {
        if (l.size() < n) { l.resize(n, 0.f); r.resize(n, 0.f); }
    }
    size_t Size() const { return l.size(); }
};

// A missing key and a value of another type both give the default, so a number written as a string
// in a recipe is ignored without an error.
double Num(const json& j, const char* key, double def) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : def;
}
std::string Str(const json& j, const char* key, const std::string& def) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// Note names: C4 = 261.63 Hz, A4 = 440; sharps (#) and flats (b).
double NoteFreq(const std::string& n) {
    if (n.empty()) throw std::runtime_error("empty note");
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char c = char(std::toupper(n[0]));
    if (c < 'A' || c > 'G') throw std::runtime_error("bad note " + n);
    int semis = base[c - 'A'];
    size_t i = 1;
    while (i < n.size() && (n[i] == '#' || n[i] == 'b')) semis += n[i++] == '#' ? 1 : -1;
    if (i >= n.size()) throw std::runtime_error("note without octave " + n);
    int octave = std::stoi(n.substr(i));
    // The MIDI number: C4 is 5 x 12 + 0 = 60 and A4 is 69, which gives exactly 440 Hz. Twelve
    // steps double the frequency.
    int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// ---- filters ------------------------------------------------------------------------------------

struct Biquad {
    // z1 and z2 carry the signal's past between samples. Set replaces the coefficients and leaves
    // these two alone, so the cutoff can move during a sound without restarting the filter.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    void Set(const std::string& type, double f, double q) {
        // Holds the cutoff between 10 and 19845 Hz, below half the sample rate, and q at 0.1 or
        // more, so that the angle stays under pi and alpha does not divide by zero.
        f = std::clamp(f, 10.0, kRate * 0.45);
        q = std::max(q, 0.1);
        double w = 2 * kPi * f / kRate, cw = std::cos(w), sw = std::sin(w), alpha = sw / (2 * q);
        double a0;
        if (type == "highpass") {
            b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
        } else if (type == "bandpass") {
            b0 = alpha; b1 = 0; b2 = -alpha;
        } else {  // lowpass
            b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
        }
        a0 = 1 + alpha;
        a1 = -2 * cw / a0; a2 = (1 - alpha) / a0;
        b0 /= a0; b1 /= a0; b2 /= a0;
    }
    double Run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// ---- one layer: oscillator, pitch sweep, envelope, filter ---------------------------------------

struct Env {
    double a = 0.005, d = 0.05, s = 0.7, r = 0.08;
    static Env From(const json& j) {
        Env e;
        // Attack, decay and release are in seconds, with the sustain level third. An array of
        // another length is ignored as a whole and the defaults stand.
        if (j.is_array() && j.size() == 4) { e.a = j[0]; e.d = j[1]; e.s = j[2]; e.r = j[3]; }
        return e;
    }
    // Level at time t for a note held for `hold` seconds (release starts at hold).
    double At(double t, double hold) const {
        // The level while the note is held: up to 1 during a, down to s during d, then flat. A
        // stage of zero length is passed over at once.
        auto held = [&](double x) {
            if (x < a) return a > 0 ? x / a : 1.0;
            x -= a;
            if (x < d) return 1.0 - (1.0 - s) * (d > 0 ? x / d : 1.0);
            return s;
        };
        if (t < hold) return held(t);
        double rel = t - hold;
        if (rel >= r) return 0.0;
        // The release starts from the level reached, not from s, so a note shorter than its attack
        // does not jump: with a = 0.1 and hold = 0.05 it falls from 0.5.
        return held(hold) * (1.0 - rel / std::max(r, 1e-6));
    }
};

enum class WaveKind { Sine, Triangle, Saw, Square, Noise, Pluck };
WaveKind WaveOf(const std::string& w) {
    if (w == "sine") return WaveKind::Sine;
    if (w == "triangle") return WaveKind::Triangle;
    if (w == "saw") return WaveKind::Saw;
    if (w == "square") return WaveKind::Square;
    if (w == "noise") return WaveKind::Noise;
    if (w == "pluck") return WaveKind::Pluck;
    throw std::runtime_error("unknown wave " + w);
}
// The phase counts in cycles and may grow without limit, as its fraction is what matters. Results
// lie between -1 and 1. Noise takes a new random draw at each call, so the number of calls affects
// whatever is drawn afterwards from the same rng.
double Wave(WaveKind w, double phase, double duty, Rng& rng) {
    double p = phase - std::floor(phase);
    switch (w) {
        case WaveKind::Sine: return std::sin(2 * kPi * p);
        case WaveKind::Triangle: return 4 * std::fabs(p - 0.5) - 1;
        case WaveKind::Saw: return 2 * p - 1;
        case WaveKind::Square: return p < duty ? 1.0 : -1.0;
        case WaveKind::Noise: return rng.Bipolar();
        case WaveKind::Pluck: return 0;  // rendered by its string model
    }
    return 0;
}

struct LayerArgs {
    double freq = 440;    // resolved start frequency
    double hold = 0.2;    // seconds the note is held
    double gain = 1;
    double pan = 0;       // -1 left .. 1 right
    double speed = 1;     // variant speed/pitch factor
    uint64_t seed = 1;
};

// Renders one layer into `out` starting at sample `at`.
void RenderLayer(const json& L, const LayerArgs& args, Stereo& out, size_t at) {
    const std::string wave = Str(L, "wave", "sine");
    const WaveKind kind = WaveOf(wave);
    Env env = Env::From(L.value("env", json()));
    double hold = args.hold;
    double total = hold + env.r;
    size_t n = size_t(total * kRate) + 1;
    out.Ensure(at + n);

    double f0 = args.freq * args.speed;
    // The end pitch comes from "to" in Hz or else from "bend" in semitones: a bend of 12 ends an
    // octave up.
    double f1 = L.contains("to") ? Num(L, "to", f0) * args.speed : f0 * std::pow(2.0, Num(L, "bend", 0) / 12.0);
    // With a ratio, "to" is read as a ratio as well. For instruments f0 already holds the note
    // times the ratio, so ratio 2 and to 3 sweep from twice to three times the note.
    if (L.contains("ratio") && L.contains("to")) f1 = f0 * Num(L, "to", 1) / Num(L, "ratio", 1);
    const std::string sweep = Str(L, "sweep", "exp");
    double sweepTime = Num(L, "sweepTime", hold);
    double duty = Num(L, "duty", 0.5);
    double gain = Num(L, "gain", 1) * args.gain;
    double drive = Num(L, "drive", 0);
    int unison = std::max(1, int(Num(L, "unison", 1)));
    double detune = Num(L, "detune", 0);  // cents between unison voices

    json vib = L.value("vibrato", json::array());
    // A pair of rate in Hz and depth. Vibrato depth is in semitones, tremolo depth a fraction of
    // the level. An array without exactly two elements turns the effect off.
    double vibRate = vib.size() == 2 ? vib[0].get<double>() : 0, vibDepth = vib.size() == 2 ? vib[1].get<double>() : 0;
    double vibDelay = Num(L, "vibratoDelay", 0);
    json trem = L.value("tremolo", json::array());
    double tremRate = trem.size() == 2 ? trem[0].get<double>() : 0, tremDepth = trem.size() == 2 ? trem[1].get<double>() : 0;

    bool fm = L.contains("fm");
    double fmRatio = fm ? Num(L["fm"], "ratio", 1) : 0, fmIndex = fm ? Num(L["fm"], "index", 1) : 0;
    double fmDecay = fm ? Num(L["fm"], "decay", 0) : 0;

    bool hasFilter = L.contains("filter");
    std::string ftype;
    double fc0 = 0, fc1 = 0, fq = 0.707, ftime = total;
    bool ftrack = false;
    if (hasFilter) {
        const json& F = L["filter"];
        ftype = Str(F, "type", "lowpass");
        ftrack = F.value("track", false);  // cutoff as a multiple of the note frequency
        // With track and a cutoff of 4, a 200 Hz note gets a filter at 800 Hz, so low and high
        // notes keep the same colour. Without "to" the end equals the start and the cutoff stays
        // put.
        fc0 = Num(F, "cutoff", 2000) * (ftrack ? f0 : 1);
        fc1 = Num(F, "to", Num(F, "cutoff", 2000)) * (ftrack ? f0 : 1);
        fq = Num(F, "q", 0.707);
        ftime = Num(F, "time", total);
    }
    Biquad bq, bq2;
    bool steep = hasFilter && L["filter"].value("steep", false);

    Rng rng(args.seed ^ HashName(wave));
    std::vector<double> phase(size_t(unison), 0.0);
    // Several voices start at random points of their cycle, as equal starts would add up to one
    // loud peak. A single voice starts at 0, where a sine begins from silence.
    for (int u = 0; u < unison; ++u) phase[size_t(u)] = unison > 1 ? rng.Unit() : 0.0;
    double modPhase = 0;
    // A plucked string (Karplus-Strong): a noise burst circulating in a delay line one period long,
    // softened a little on every pass. "brightness" (0..1) keeps more of the highs, "sustain"
    // (0..1) lets it ring longer.
    std::vector<double> string;
    size_t stringPos = 0;
    double brightness = Num(L, "brightness", 0.5), sustain = Num(L, "sustain", 0.996);
    if (kind == WaveKind::Pluck) {
        // The averaging adds half a sample of delay, so the line is half a sample shorter.
        size_t period = std::max<size_t>(2, size_t(std::lround(kRate / std::max(f0, 20.0) - 0.5)));
        // For 440 Hz the line has 100 samples. f0 fixes it once, so sweep and vibrato do not reach
        // a plucked layer.
        string.resize(period);
        double lp = 0;
        for (double& v : string) {
            lp += (rng.Bipolar() - lp) * (0.3 + 0.7 * brightness);
            v = lp;
        }
    }
    // Equal-power panning: both sides get 0.707 in the middle, and the squares of the two factors
    // add up to 1 at every position.
    double pl = std::cos((args.pan + 1) * kPi / 4), pr = std::sin((args.pan + 1) * kPi / 4);
    double start = Num(L, "start", 0);
    size_t offset = at + size_t(start * kRate);
    out.Ensure(offset + n);

    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Past sweepTime k stays at 1 and the pitch rests at f1; a sweepTime of 0 starts there.
        // The exponential form moves in equal musical steps and needs f0 and f1 above zero.
        double k = std::clamp(sweepTime > 0 ? t / sweepTime : 1.0, 0.0, 1.0);
        double f = sweep == "lin" ? f0 + (f1 - f0) * k : f0 * std::pow(f1 / f0, k);
        if (vibRate > 0 && t >= vibDelay) f *= std::pow(2.0, vibDepth * std::sin(2 * kPi * vibRate * (t - vibDelay)) / 12.0);
        // The coefficients are worked out once in 32 samples, about 0.7 ms, which spares a sine
        // and a cosine on the others. Sample 0 is among them, so the filter is set before its
        // first use.
        if (hasFilter && (i & 31) == 0) {
            double kf = std::clamp(ftime > 0 ? t / ftime : 1.0, 0.0, 1.0);
            double fc = fc0 * std::pow(fc1 / fc0, kf);
            bq.Set(ftype, fc, fq);
            if (steep) bq2.Set(ftype, fc, fq);
        }
        double s = 0;
        if (kind == WaveKind::Pluck) {
            size_t next = stringPos + 1 == string.size() ? 0 : stringPos + 1;
            s = string[stringPos];
            double avg = 0.5 * (string[stringPos] + string[next]);
            // Averaging neighbouring samples dulls the tone a little on each pass; brightness
            // mixes in more of the unaveraged sample, and a sustain below 1 makes the string die
            // away.
            string[stringPos] = sustain * (avg * (1 - brightness * 0.5) + string[stringPos] * brightness * 0.5);
            stringPos = next;
        } else if (fm) {
            double idx = fmIndex * (fmDecay > 0 ? std::exp(-t / fmDecay) : 1.0);
            // The modulator advances with f, so it keeps its ratio to the carrier through sweeps
            // and vibrato. This branch plays sines whatever wave is named, and uses one voice.
            modPhase += f * fmRatio / kRate;
            double m = std::sin(2 * kPi * modPhase) * idx;
            phase[0] += f / kRate;
            s = std::sin(2 * kPi * phase[0] + m);
        } else {
            for (int u = 0; u < unison; ++u) {
                // Voices spread evenly around the note: three voices with detune 12 lie at -6, 0
                // and +6 cents. The test on unison avoids dividing by zero for one voice.
                double cents = unison > 1 ? detune * (double(u) / (unison - 1) - 0.5) : 0;
                phase[size_t(u)] += f * std::pow(2.0, cents / 1200) / kRate;
                s += Wave(kind, phase[size_t(u)], duty, rng);
            }
            // Voices out of step add in power, so the square root keeps the loudness about the
            // same for 1 or 8 voices.
            s /= std::sqrt(double(unison));
        }
        if (hasFilter) { s = bq.Run(s); if (steep) s = bq2.Run(s); }
        if (drive > 0) s = std::tanh(s * (1 + drive)) / std::tanh(1 + drive);
        double e = env.At(t, hold);
        if (tremRate > 0) e *= 1 - tremDepth * 0.5 * (1 + std::sin(2 * kPi * tremRate * t));
        double v = s * e * gain;
        out.l[offset + i] += float(v * pl);
        out.r[offset + i] += float(v * pr);
    }
}

// ---- effects ------------------------------------------------------------------------------------

void Echo(Stereo& b, const json& E) {
    double time = Num(E, "time", 0.2), fb = Num(E, "feedback", 0.3), mix = Num(E, "mix", 0.3);
    size_t d = std::max<size_t>(1, size_t(time * kRate));
    // Long enough for the repeats to fall to a hundredth: a feedback of 0.3 needs 4 rounds, 35280
    // samples at 0.2 s. The extra length is capped at 3 s.
    size_t tail = size_t(d * std::ceil(std::log(0.01) / std::log(std::max(fb, 0.01))));
    b.Ensure(b.Size() + std::min<size_t>(tail, size_t(3 * kRate)));
    std::vector<float> dl(d, 0.f), dr(d, 0.f);
    for (size_t i = 0; i < b.Size(); ++i) {
        size_t j = i % d;
        // Both old samples are read before either slot is written, and the dry input goes into the
        // lines before the wet sound is added to b; otherwise the repeats would be fed in a second
        // time.
        float yl = dl[j], yr = dr[j];
        // Ping-pong: each repeat swaps sides for width.
        dl[j] = float(b.l[i] + yr * fb);
        dr[j] = float(b.r[i] + yl * fb);
        b.l[i] += float(yl * mix);
        b.r[i] += float(yr * mix);
    }
}

// A small Schroeder reverb: four combs and two all-passes per channel.
void Reverb(Stereo& b, const json& R) {
    double mix = Num(R, "mix", 0.2), size = Num(R, "size", 0.7), damp = Num(R, "damp", 0.4);
    b.Ensure(b.Size() + size_t(kRate * (0.4 + size)));
    const int combs[] = {1557, 1617, 1491, 1422};
    const int aps[] = {225, 556};
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float>& x = ch ? b.r : b.l;
        std::vector<float> wet(x.size(), 0.f);
        int spread = ch ? 23 : 0;
        for (int c : combs) {
            std::vector<float> buf(size_t(c + spread), 0.f);
            float store = 0;
            size_t p = 0;
            // Size 0.7 gives 0.896. The factor has to stay below 1 for the sound to die out, so
            // size must be under about 1.07.
            double fb = 0.7 + 0.28 * size;
            for (size_t i = 0; i < x.size(); ++i) {
                float out = buf[p];
                store = float(out * (1 - damp) + store * damp);
                buf[p] = float(x[i] * 0.015 + store * fb);
                wet[i] += out;
                if (++p == buf.size()) p = 0;
            }
        }
        for (int a : aps) {
            std::vector<float> buf(size_t(a + spread), 0.f);
            size_t p = 0;
            for (size_t i = 0; i < wet.size(); ++i) {
                float bo = buf[p];
                float out = -wet[i] + bo;
                buf[p] = wet[i] + bo * 0.5f;
                wet[i] = out;
                if (++p == buf.size()) p = 0;
            }
        }
        // x changes here, after the combs have read it dry. A mix of 0.2 leaves 0.9 of the dry
        // sound and adds 0.2 of the wet.
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(x[i] * (1 - mix * 0.5) + wet[i] * mix);
    }
}

void Effects(Stereo& b, const json& R) {
    if (R.contains("echo")) Echo(b, R["echo"]);
    if (R.contains("reverb")) Reverb(b, R["reverb"]);
}

// ---- sound effects: layers ----------------------------------------------------------------------

Stereo RenderLayers(const json& R, double speed, uint64_t seed) {
    Stereo b;
    const json& layers = R.at("layers");
    for (size_t li = 0; li < layers.size(); ++li) {
        const json& L = layers[li];
        LayerArgs a;
        a.freq = Num(L, "freq", 440);
        // Speed works like a tape running faster: times are divided by it here and RenderLayer
        // multiplies the pitches by it. The envelope keeps its own times.
        a.hold = Num(L, "dur", 0.2) / speed;
        a.pan = Num(L, "pan", 0);
        a.speed = speed;
        a.seed = seed + li * 7919;
        json l2 = L;
        if (L.contains("start")) l2["start"] = Num(L, "start", 0) / speed;
        int repeat = std::max(1, int(Num(L, "repeat", 1)));
        double every = Num(L, "every", 0.1) / speed;
        for (int k = 0; k < repeat; ++k) {
            json lk = l2;
            // With start 0.1 and every 0.2 the repeats fall at 0.1, 0.3 and 0.5 s; a repeatDecay
            // of 0.5 gives them gains of 1, 0.5 and 0.25. Their seeds differ, so repeated noise is
            // not identical.
            lk["start"] = Num(l2, "start", 0) + k * every;
            a.gain = std::pow(Num(L, "repeatDecay", 1.0), k);
            a.seed = seed + li * 7919 + size_t(k) * 104729;
            RenderLayer(lk, a, b, 0);
        }
    }
    return b;
}

// ---- music: instruments and a note sequencer ----------------------------------------------------

struct NoteEvent {
    double beat, len, vel;
    std::vector<double> freqs;
};

// "C4,E4,G4:2 r:1 A3:0.5@0.7 | ..." : notes (or r for rest) : length in beats, optional @velocity.
std::vector<NoteEvent> ParseNotes(const std::string& text, double transpose) {
    // The example above gives a chord at beat 0 of length 2, silence at 2, an A3 at beat 3 with
    // velocity 0.7, and an end marker at beat 3.5.
    std::vector<NoteEvent> ev;
    double beat = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(uint8_t(text[i])) || text[i] == '|')) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && !std::isspace(uint8_t(text[j])) && text[j] != '|') ++j;
        std::string tok = text.substr(i, j - i);
        i = j;
        double vel = 1;
        // The velocity has to be cut off first: cutting at the colon first would drop it together
        // with the length.
        if (auto at = tok.find('@'); at != std::string::npos) { vel = std::stod(tok.substr(at + 1)); tok = tok.substr(0, at); }
        double len = 1;
        if (auto c = tok.find(':'); c != std::string::npos) { len = std::stod(tok.substr(c + 1)); tok = tok.substr(0, c); }
        NoteEvent e{beat, len, vel, {}};
        if (tok != "r" && tok != "-") {
            size_t p = 0;
            // The bound includes the size, so an empty name, as after a trailing comma, reaches
            // NoteFreq and throws.
            while (p <= tok.size()) {
                size_t q = tok.find(',', p);
                if (q == std::string::npos) q = tok.size();
                e.freqs.push_back(NoteFreq(tok.substr(p, q - p)) * std::pow(2.0, transpose / 12.0));
                p = q + 1;
            }
            ev.push_back(e);
        }
        beat += len;
    }
    // Rests advance the beat but make no event, so without the marker a pattern ending in a rest
    // would repeat too early. RenderMusic takes it off again before playing.
    if (!ev.empty() || beat > 0) ev.push_back({beat, 0, -1, {}});  // marks the pattern length
    return ev;
}

Stereo RenderMusic(const json& R, uint64_t seed) {
    double bpm = Num(R, "bpm", 100);
    double spb = 60.0 / bpm;
    double beats = Num(R, "beats", 32);
    double swing = Num(R, "swing", 0);  // delays off-beat eighths by this fraction of an eighth
    size_t length = size_t(beats * spb * kRate);
    Stereo mix;
    mix.Ensure(length);
    const json& inst = R.at("instruments");
    // One stream serves timing, velocity and layer seeds, so adding or removing a draw changes the
    // notes after it.
    Rng human(seed);
    // Swing delays the off-beat eighths (beat + 0.5) by a fraction of an eighth.
    auto place = [&](double beat) {
        double frac = beat - std::floor(beat);
        bool off = std::fabs(frac - 0.5) < 1e-6;
        return (beat + (off ? swing * 0.5 : 0)) * spb;
    };
    for (const json& T : R.at("tracks")) {
        const json& I = inst.at(Str(T, "inst", ""));
        const json& layers = I.is_array() ? I : I.at("layers");
        double gain = Num(T, "gain", 1), pan = Num(T, "pan", 0), legato = Num(T, "legato", 0.9);
        double from = Num(T, "from", 0), until = Num(T, "until", beats);
        Stereo track;
        track.Ensure(length);
        std::vector<NoteEvent> events;
        double patternBeats = 0;
        if (T.contains("steps")) {
            std::string steps;
            for (char c : Str(T, "steps", "")) if (c != ' ' && c != '|') steps += c;
            double step = Num(T, "step", 0.25);
            for (size_t k = 0; k < steps.size(); ++k) {
                char c = steps[k];
                if (c == '.') continue;
                // A character other than the dot, X and x counts as a soft hit. With step 0.25,
                // sixteen characters fill 4 beats.
                double vel = c == 'X' ? 1.0 : c == 'x' ? 0.75 : 0.45;
                events.push_back({double(k) * step, step, vel, {Num(T, "freq", 100)}});
            }
            patternBeats = double(steps.size()) * step;
        } else {
            auto ev = ParseNotes(Str(T, "notes", ""), Num(T, "transpose", 0));
            if (!ev.empty()) { patternBeats = ev.back().beat; ev.pop_back(); }
            events = ev;
        }
        // An empty pattern has to be skipped, since the loop below would not advance.
        if (patternBeats <= 0) continue;
        // The small margin absorbs rounding in the summed beats, which might otherwise let one
        // more pattern start at the very end.
        for (double base = from; base < until - 1e-9; base += patternBeats) {
            for (const NoteEvent& e : events) {
                double beat = base + e.beat;
                // The events are in order of beat, so the rest of them lie past the end too.
                if (beat >= until - 1e-9) break;
                double t = place(beat) + human.Bipolar() * Num(T, "humanize", 0.004);
                // The jitter can pull a note at beat 0 before the start, and a negative time
                // cannot become a sample index.
                if (t < 0) t = 0;
                double vel = e.vel * (1 + human.Bipolar() * Num(T, "velRandom", 0.06));
                for (size_t fi = 0; fi < e.freqs.size(); ++fi) {
                    double strum = Num(T, "strum", 0) * double(fi);
                    for (size_t li = 0; li < layers.size(); ++li) {
                        const json& L = layers[li];
                        LayerArgs a;
                        // A layer with its own freq or dur ignores the written pitch or length.
                        // Otherwise the release starts after 0.9 of the written length, unless the
                        // track sets another legato.
                        a.freq = L.contains("freq") ? Num(L, "freq", 100) : e.freqs[fi] * Num(L, "ratio", 1);
                        a.hold = L.contains("dur") ? Num(L, "dur", 0.1) : e.len * spb * legato;
                        // Four notes at once are each played at half strength, so a chord is about
                        // as loud as a single note.
                        a.gain = vel / std::sqrt(double(e.freqs.size()));
                        a.pan = std::clamp(Num(L, "pan", 0), -1.0, 1.0);
                        a.seed = human.Next();
                        RenderLayer(L, a, track, size_t((t + strum) * kRate));
                    }
                }
            }
        }
        if (T.contains("echo")) Echo(track, T["echo"]);
        // The tail past the loop end wraps into the start, so the loop is seamless.
        mix.Ensure(track.Size());
        // The square root of 2 makes the factor 1 in the middle, so a centred track is not turned
        // down a second time after the panning in RenderLayer.
        double pl = std::cos((pan + 1) * kPi / 4) * std::sqrt(2.0), pr = std::sin((pan + 1) * kPi / 4) * std::sqrt(2.0);
        for (size_t i = 0; i < track.Size(); ++i) {
            size_t j = i % length;
            mix.l[j] += float(track.l[i] * gain * pl);
            mix.r[j] += float(track.r[i] * gain * pr);
        }
    }
    mix.l.resize(length);
    mix.r.resize(length);
    if (R.contains("reverb")) {
        Reverb(mix, R["reverb"]);
        for (size_t i = length; i < mix.Size(); ++i) { mix.l[i % length] += mix.l[i]; mix.r[i % length] += mix.r[i]; }
        mix.l.resize(length);
        mix.r.resize(length);
    }
    return mix;
}

// ---- voices: pitched babble through vowel formants ----------------------------------------------

struct Vowel { double f1, f2, f3; };
// Centre frequencies in Hz. PlanLine has to stay within these five letters, as RenderLine looks
// them up with at, which throws on another one.
const std::map<char, Vowel> kVowels = {
    {'a', {730, 1090, 2440}}, {'e', {530, 1840, 2480}}, {'i', {300, 2200, 2960}},
    {'o', {570, 840, 2410}},  {'u', {330, 900, 2240}},
};

struct VoiceSpec {
    double base = 200, formant = 1, rate = 1, breath = 0.06, growl = 0, vibrato = 0.15, drive = 0, nasal = 0;
    WaveKind wave = WaveKind::Saw;
    double duty = 0.5;
};

VoiceSpec VoiceFrom(const json& V) {
    VoiceSpec v;
    v.base = Num(V, "base", v.base);
    v.formant = Num(V, "formant", v.formant);
    v.rate = Num(V, "rate", v.rate);
    v.breath = Num(V, "breath", v.breath);
    v.growl = Num(V, "growl", v.growl);
    v.vibrato = Num(V, "vibrato", v.vibrato);
    v.drive = Num(V, "drive", v.drive);
    v.nasal = Num(V, "nasal", v.nasal);
    v.wave = WaveOf(Str(V, "wave", "saw"));
    v.duty = Num(V, "duty", v.duty);
    return v;
}

struct Syllable {
    double dur;          // vowel length (s)
    double p0, p1;       // pitch offsets in semitones at start and end
    char v0, v1;         // vowel glide
    double amp;
    char consonant;      // 0 none, 's' hiss, 't' plosive, 'm' hum, 'h' breath
};

// How a line moves: number of syllables, their lengths, the pitch contour and loudness.
std::vector<Syllable> PlanLine(const std::string& line, Rng& rng, const VoiceSpec& v) {
    // The values in braces are evaluated from left to right, so the draws fall in a fixed order
    // with every compiler; as arguments of an ordinary function call they would not.
    std::vector<Syllable> out;
    const char vowels[] = "aeiou";
    // The written zero is the fifth entry, so one draw in five on average gives no consonant.
    const char cons[] = "sthm\0";
    auto vw = [&] { return vowels[rng.Next() % 5]; };
    auto cn = [&] { return cons[rng.Next() % 5]; };
    double r = 1.0 / v.rate;
    if (line == "attack") {
        int n = 1 + int(rng.Next() % 2);
        for (int i = 0; i < n; ++i)
            out.push_back({(0.09 + rng.Unit() * 0.05) * r, 4 + rng.Bipolar(), 6 + rng.Bipolar() * 2, 'a', i ? 'a' : 'e', 1.0, char(i ? 0 : 't')});
        // The last syllable of an attack is held longer and ends a semitone higher, between 5 and
        // 9 above the base.
        out.back().dur *= 1.6;
        out.back().p1 += 1;
    } else if (line == "hurt") {
        out.push_back({(0.22 + rng.Unit() * 0.08) * r, 6 + rng.Bipolar(), -3 + rng.Bipolar(), 'a', 'u', 1.0, 0});
    } else if (line == "death") {
        out.push_back({(0.14 + rng.Unit() * 0.05) * r, 3, 2, 'o', 'a', 0.9, 'h'});
        out.push_back({(0.7 + rng.Unit() * 0.2) * r, 2 + rng.Bipolar(), -11, 'a', 'u', 0.85, 0});
    } else if (line == "guide") {
        int n = 2 + int(rng.Next() % 2);
        for (int i = 0; i < n; ++i) {
            // The last syllable rises from 2 to 7 semitones while gliding from e to i, like the
            // end of a question.
            bool last = i == n - 1;
            out.push_back({(last ? 0.2 : 0.1 + rng.Unit() * 0.04) * r, last ? 2.0 : rng.Bipolar() * 1.5,
                           last ? 7.0 : rng.Bipolar() * 1.5, last ? 'e' : vw(), last ? 'i' : vw(), 0.9, cn()});
        }
    } else if (line == "sad") {
        int n = 3 + int(rng.Next() % 3);
        for (int i = 0; i < n; ++i)
            out.push_back({(0.14 + rng.Unit() * 0.08) * r, -double(i) * 0.8 + rng.Bipolar(), -double(i) * 0.8 - 1.5, vw(), vw(), 0.75, cn()});
    } else {  // idle chatter, also the dialogue lines
        // A line name that matches none of the above ends up here as well, without an error.
        int n = 2 + int(rng.Next() % 3);
        for (int i = 0; i < n; ++i)
            out.push_back({(0.09 + rng.Unit() * 0.07) * r, rng.Bipolar() * 2 - i * 0.4, rng.Bipolar() * 2 - i * 0.6, vw(), vw(), 0.8, cn()});
    }
    return out;
}

// Renders a planned line; returns the end time (seconds) relative to `at`.
double RenderLine(const std::vector<Syllable>& syl, const VoiceSpec& v, Rng& rng, Stereo& b, size_t at, double pan,
                  double gain) {
    double t = 0;
    double pl = std::cos((pan + 1) * kPi / 4) * std::sqrt(2.0), pr = std::sin((pan + 1) * kPi / 4) * std::sqrt(2.0);
    for (const Syllable& s : syl) {
        // Consonant: a short filtered noise burst before the vowel.
        double cdur = s.consonant == 0 ? 0 : s.consonant == 't' ? 0.018 : s.consonant == 's' ? 0.06 : 0.045;
        size_t start = at + size_t(t * kRate);
        // The tail is a 50 ms release after the vowel. The next syllable may begin before it ends,
        // which works because samples are added to the buffer.
        size_t cn = size_t(cdur * kRate), vn = size_t(s.dur * kRate), tail = size_t(0.05 * kRate);
        b.Ensure(start + cn + vn + tail);
        Biquad cf;
        cf.Set(s.consonant == 's' ? "highpass" : "bandpass", s.consonant == 's' ? 4500 : 2200 * v.formant, 1.2);
        for (size_t i = 0; i < cn; ++i) {
            double e = std::sin(kPi * double(i) / double(cn));
            double x = s.consonant == 'm' ? std::sin(2 * kPi * v.base * double(i) / kRate) * 0.5 : cf.Run(rng.Bipolar());
            double g = (s.consonant == 't' ? 0.9 : 0.35) * e * gain * s.amp;
            b.l[start + i] += float(x * g * pl);
            b.r[start + i] += float(x * g * pr);
        }
        // Vowel: glottal wave through three formant band-passes gliding between two vowels.
        size_t vs = start + cn;
        Vowel a = kVowels.at(s.v0), c = kVowels.at(s.v1);
        Biquad f1, f2, f3, lp;
        double phase = rng.Unit();
        for (size_t i = 0; i < vn + tail; ++i) {
            // Position within the vowel from 0 to 1; it rests at 1 through the tail, so pitch and
            // formants hold their end values.
            double k = std::min(1.0, double(i) / double(std::max<size_t>(vn, 1)));
            double semis = s.p0 + (s.p1 - s.p0) * k;
            double ti = double(i) / kRate;
            semis += v.vibrato * std::sin(2 * kPi * 5.5 * ti);
            double f = v.base * std::pow(2.0, semis / 12.0) * (1 + rng.Bipolar() * 0.004);
            phase += f / kRate;
            double src = Wave(v.wave, phase, v.duty, rng) + rng.Bipolar() * v.breath;
            if ((i & 15) == 0) {
                double sh = v.formant;
                f1.Set("bandpass", (a.f1 + (c.f1 - a.f1) * k) * sh, 5 + v.nasal * 4);
                f2.Set("bandpass", (a.f2 + (c.f2 - a.f2) * k) * sh, 8 + v.nasal * 6);
                f3.Set("bandpass", (a.f3 + (c.f3 - a.f3) * k) * sh, 10);
                lp.Set("lowpass", 5200 * sh, 0.7);
            }
            double x = f1.Run(src) * 1.0 + f2.Run(src) * 0.55 + f3.Run(src) * 0.22;
            x = lp.Run(x) * 2.4;
            if (v.growl > 0) x *= 1 - v.growl * 0.5 * (1 + std::sin(2 * kPi * 31 * ti + rng.Bipolar() * 0.3));
            if (v.drive > 0) x = std::tanh(x * (1 + v.drive)) / std::tanh(1 + v.drive);
            double att = std::min(1.0, ti / 0.015);
            double rel = i < vn ? 1.0 : 1.0 - double(i - vn) / double(tail);
            double shape = i < vn ? 1.0 - 0.25 * k : 1.0;
            double g = att * rel * shape * gain * s.amp;
            b.l[vs + i] += float(x * g * pl);
            b.r[vs + i] += float(x * g * pr);
        }
        // Consonant, vowel and then a pause of 20 ms plus up to 50 ms divided by rate.
        t += cdur + s.dur + 0.02 + rng.Unit() * 0.05 / v.rate;
    }
    return t;
}

Stereo RenderVoice(const json& R, uint64_t seed) {
    Stereo b;
    Rng rng(seed);
    if (R.contains("dialogue")) {
        // Two speakers taking turns.
        const json& D = R["dialogue"];
        std::map<std::string, VoiceSpec> speakers;
        for (auto& [k, v] : D.at("speakers").items()) speakers[k] = VoiceFrom(v);
        double t = 0.1;
        for (const json& turn : D.at("turns")) {
            // A turn holds the speaker, the line and the number of phrases, the last two optional.
            // A speaker that was not declared makes at throw.
            const VoiceSpec& v = speakers.at(turn.at(0).get<std::string>());
            std::string line = turn.size() > 1 ? turn.at(1).get<std::string>() : "idle";
            int phrases = turn.size() > 2 ? turn.at(2).get<int>() : 1;
            double pan = turn.at(0).get<std::string>() == D.at("turns")[0].at(0).get<std::string>() ? -0.35 : 0.35;
            for (int p = 0; p < phrases; ++p) {
                auto plan = PlanLine(line, rng, v);
                // RenderLine returns the length of the phrase, so the next one starts 0.12 s after
                // it.
                t += RenderLine(plan, v, rng, b, size_t(t * kRate), pan, 0.8) + 0.12;
            }
            t += 0.25;
        }
        return b;
    }
    VoiceSpec v = VoiceFrom(R.at("voice"));
    auto plan = PlanLine(Str(R, "line", "idle"), rng, v);
    RenderLine(plan, v, rng, b, size_t(0.01 * kRate), 0, 1.0);
    return b;
}

// ---- output -------------------------------------------------------------------------------------

void Normalize(Stereo& b, double peak, double fadeOut) {
    if (fadeOut > 0) {
        size_t n = std::min(b.Size(), size_t(fadeOut * kRate));
        for (size_t i = 0; i < n; ++i) {
            double g = double(i) / double(n);
            b.l[b.Size() - 1 - i] *= float(g);
            b.r[b.Size() - 1 - i] *= float(g);
        }
    }
    // Trim tails below -56 dB of the peak so lengths (and so recycling times) are honest.
    double top = 0;
    for (size_t i = 0; i < b.Size(); ++i) top = std::max({top, double(std::fabs(b.l[i])), double(std::fabs(b.r[i]))});
    // A silent clip gives a floor of 0; no sample is below it, so the clip keeps its length.
    float floor = float(top * 0.0015);
    size_t end = b.Size();
    while (end > 0 && std::fabs(b.l[end - 1]) < floor && std::fabs(b.r[end - 1]) < floor) --end;
    if (end < b.Size()) {
        // A short fade into the cut, so the trimmed tail ends without a click.
        size_t n = std::min(end, size_t(0.03 * kRate));
        for (size_t i = 0; i < n; ++i) {
            float g = float(i) / float(n);
            b.l[end - 1 - i] *= g;
            b.r[end - 1 - i] *= g;
        }
    }
    b.l.resize(std::max<size_t>(end, 1));
    b.r.resize(std::max<size_t>(end, 1));
    // Measured again because the fade into the cut may have lowered the peak. Near silence is left
    // as it is instead of being blown up.
    double m = 0;
    for (size_t i = 0; i < b.Size(); ++i) m = std::max({m, double(std::fabs(b.l[i])), double(std::fabs(b.r[i]))});
    double g = m > 1e-9 ? peak / m : 1;
    for (size_t i = 0; i < b.Size(); ++i) { b.l[i] = float(b.l[i] * g); b.r[i] = float(b.r[i] * g); }
}

void Put32(std::vector<uint8_t>& o, uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i))); }
void Put16(std::vector<uint8_t>& o, uint16_t v) { o.push_back(uint8_t(v)); o.push_back(uint8_t(v >> 8)); }

void WriteWav(const fs::path& path, const Stereo& b, bool stereo) {
    int ch = stereo ? 2 : 1;
    std::vector<uint8_t> o;
    uint32_t bytes = uint32_t(b.Size() * size_t(ch) * 2);
    o.insert(o.end(), {'R', 'I', 'F', 'F'});
    Put32(o, 36 + bytes);
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(o, 16); Put16(o, 1); Put16(o, uint16_t(ch)); Put32(o, kRate); Put32(o, uint32_t(kRate * ch * 2));
    Put16(o, uint16_t(ch * 2)); Put16(o, 16);
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    Put32(o, bytes);
    o.reserve(o.size() + bytes);
    // Clamped and scaled by 32767, so -1 becomes -32767 and a sample beyond full scale does not
    // wrap round.
    auto q = [](float x) { return uint16_t(int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))); };
    for (size_t i = 0; i < b.Size(); ++i) {
        if (stereo) { Put16(o, q(b.l[i])); Put16(o, q(b.r[i])); }
        else Put16(o, q((b.l[i] + b.r[i]) * 0.5f));
    }
    // Written under another name and renamed at the end, so a run stopped halfway leaves no
    // cut-short clip under the final name. The inner block closes the file before the rename.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
        f.write(reinterpret_cast<const char*>(o.data()), std::streamsize(o.size()));
    }
    fs::rename(tmp, path);
}

// One recipe may make several variants: NAME_1 .. NAME_n (NAME alone when there is one).
int RenderRecipe(const json& R, const fs::path& outDir) {
    const std::string name = R.at("name").get<std::string>();
    int variants = std::max(1, int(Num(R, "variants", 1)));
    std::string kind = R.contains("tracks") ? "music" : (R.contains("voice") || R.contains("dialogue")) ? "voice" : "layers";
    bool stereo = R.value("stereo", kind == "music" || R.contains("dialogue"));
    const json vary = R.value("vary", json::object());
    for (int v = 0; v < variants; ++v) {
        // Made from the name, the variant and the recipe's own seed, so a clip comes out the same
        // whether it is rendered alone or with others; another seed number gives another roll.
        uint64_t seed = HashName(name) + uint64_t(v) * 0x9E37ULL + uint64_t(Num(R, "seed", 0));
        Rng rng(seed);
        // By default up to 0.6 semitones either way when there are variants, a factor of 0.966 to
        // 1.035; a single clip keeps speed 1. It reaches the layers kind only, while music and
        // voice variants differ by seed.
        double speed = std::pow(2.0, rng.Bipolar() * Num(vary, "pitch", variants > 1 ? 0.6 : 0) / 12.0);
        Stereo b;
        if (kind == "music") b = RenderMusic(R, seed);
        else if (kind == "voice") b = RenderVoice(R, seed);
        else b = RenderLayers(R, speed, seed);
        bool loop = R.value("loop", false) || kind == "music";
        if (kind == "layers") {
            if (loop) {
                // Loop clips wrap their tail into the start at the stated length.
                size_t len = size_t(Num(R, "length", 1.0) / speed * kRate);
                b.Ensure(len);
                for (size_t i = len; i < b.Size(); ++i) { b.l[i % len] += b.l[i]; b.r[i % len] += b.r[i]; }
                b.l.resize(len);
                b.r.resize(len);
            }
            Effects(b, R);
        }
        if (loop) {
            // Normalise without trimming: a loop's length is its period.
            double m = 0;
            for (size_t i = 0; i < b.Size(); ++i) m = std::max({m, double(std::fabs(b.l[i])), double(std::fabs(b.r[i]))});
            double g = m > 1e-9 ? Num(R, "peak", 0.7) / m : 1;
            for (size_t i = 0; i < b.Size(); ++i) { b.l[i] = float(b.l[i] * g); b.r[i] = float(b.r[i] * g); }
        } else {
            Normalize(b, Num(R, "peak", 0.8), Num(R, "fadeOut", 0.005));
        }
        std::string file = variants > 1 ? name + "_" + std::to_string(v + 1) : name;
        WriteWav(outDir / (file + ".wav"), b, stereo);
    }
    return variants;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path recipes, out;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--recipes" && i + 1 < argc) recipes = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s --recipes DIR --out DIR [--only NAME]\n", argv[0]);
            return 2;
        }
    }
    if (recipes.empty() || out.empty()) {
        std::fprintf(stderr, "usage: %s --recipes DIR --out DIR [--only NAME]\n", argv[0]);
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    fs::create_directories(out);
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(recipes))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is not specified; sorting settles which file is blamed when two recipes
    // share a name.
    std::sort(files.begin(), files.end());
    int clips = 0, failures = 0;
    std::map<std::string, std::string> seen;
    for (const fs::path& f : files) {
        json doc;
        try {
            std::ifstream in(f);
            // The last argument lets the parser skip comments in a recipe. A file that does not
            // parse counts as a failure and the rest go on.
            doc = json::parse(in, nullptr, true, true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "synth: %s: %s\n", f.string().c_str(), e.what());
            ++failures;
            continue;
        }
        const json& list = doc.contains("sounds") ? doc["sounds"] : json::array({doc});
        for (const json& R : list) {
            std::string name = R.value("name", std::string());
            try {
                if (name.empty()) throw std::runtime_error("recipe without a name");
                if (seen.count(name)) throw std::runtime_error("name already used in " + seen[name]);
                // Noted before the --only filter, so a name used twice is reported even when that
                // recipe is not rendered.
                seen[name] = f.filename().string();
                if (!only.empty() && only != name) continue;
                clips += RenderRecipe(R, out);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "synth: %s: %s: %s\n", f.string().c_str(), name.c_str(), e.what());
                ++failures;
            }
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("synth: %d clips from %zu recipe files in %.1f s\n", clips, files.size(), secs);
    // One failure makes the whole run fail, though the clips that succeeded have been written.
    return failures ? 1 : 0;
}
