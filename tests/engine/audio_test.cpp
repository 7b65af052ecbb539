// Engine audio: bus gains, play state on the null device, clip lookup and decoding, and one run
// through the real OpenAL backend writing its mix to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/Audio.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "audio/Mixer.h"
#include "audio/NullAudioDevice.h"
#include "audio/SoundSource.h"
#include "audio/WavWriterAudioDevice.h"
#include "log/Log.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// dt = 1/64 s is exact in binary, so play times below compare exactly.
constexpr double kDt = 1.0 / 64.0;

std::shared_ptr<Clip> Tone(const std::string& name, double seconds, int rate = 8000, int channels = 1,
                           float freq = 440.0f) {
    size_t frames = size_t(seconds * rate);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(12000 * std::sin(2 * M_PI * freq * double(i) / rate));
    return std::make_shared<Clip>(name, rate, channels, std::move(s));
}

void Steps(int n) {
    for (int i = 0; i < n; ++i) Audio::Step(kDt);
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::InstallDevice(nullptr);
        Audio::Reset();
        _savedPaths = Clips::SearchPaths();
    }
    void TearDown() override {
        Audio::InstallDevice(nullptr);
        Audio::Reset();
        Clips::SetSearchPaths(_savedPaths);
    }
    std::vector<std::string> _savedPaths;
};

TEST_F(AudioTest, BusGainsInDecibelsMultiplyDownTheTree) {
    struct Case {
        float master, music, sfx;
        AudioBus bus;
        float volume;
        float expected;
    };
    const float m6 = std::pow(10.0f, -6.0f / 20.0f);
    const Case cases[] = {
        {0, 0, 0, AudioBus::SFX, 1.0f, 1.0f},
        {-6, 0, 0, AudioBus::Music, 1.0f, m6},
        {-6, -6, 0, AudioBus::Music, 0.5f, 0.5f * m6 * m6},
        {0, -6, -20, AudioBus::Voice, 1.0f, 0.1f},   // "SFXVolume" drives the voice bus
        {0, -6, -20, AudioBus::Env, 0.8f, 0.08f},    // ...and ambience
        {20, 0, 0, AudioBus::SFX, 0.5f, 5.0f},
        {0, -80, 0, AudioBus::Music, 1.0f, 1e-4f},
    };
    auto clip = Tone("gain", 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << "/" << c.music << "/" << c.sfx << " bus "
                                        << Mixer::BusName(c.bus));
        ASSERT_TRUE(Mixer::SetParam("MasterVolume", c.master));
        ASSERT_TRUE(Mixer::SetParam("MusicVolume", c.music));
        ASSERT_TRUE(Mixer::SetParam("SFXVolume", c.sfx));
        SoundSource s;
        s.SetClip(clip.get());
        s.SetBus(c.bus);
        s.SetVolume(c.volume);
        s.Play();
        EXPECT_NEAR(s.EffectiveGain(), c.expected, c.expected * 1e-4f);
        auto* dev = dynamic_cast<NullAudioDevice*>(&Audio::Device());
        ASSERT_NE(dev, nullptr);
        Audio::Step(kDt);
        EXPECT_NEAR(s.EffectiveGain(), c.expected, c.expected * 1e-4f);
    }
}

TEST_F(AudioTest, ParametersClampAndUnknownNamesAreRefused) {
    struct Case { float in, stored; };
    const Case cases[] = {{-200, -80}, {50, 20}, {-3.5f, -3.5f}, {NAN, -80}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Mixer::SetParam("MusicVolume", c.in));
        float out = 123;
        ASSERT_TRUE(Mixer::GetParam("MusicVolume", out));
        EXPECT_EQ(out, c.stored) << "in " << c.in;
    }
    LogCapture log;
    float out = 7;
    EXPECT_FALSE(Mixer::SetParam("VoiceVolume", -10));
    EXPECT_FALSE(Mixer::GetParam("VoiceVolume", out));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(log.Contains("VoiceVolume"));
}

TEST_F(AudioTest, GainChangesReachPlayingSourcesInTheAudioPhase) {
    auto clip = Tone("later", 1.0);
    SoundSource s;
    s.SetClip(clip.get());
    s.SetBus(AudioBus::Music);
    s.Play();
    auto* dev = dynamic_cast<NullAudioDevice*>(&Audio::Device());
    ASSERT_NE(dev, nullptr);
    EXPECT_FLOAT_EQ(s.EffectiveGain(), 1.0f);

    Mixer::SetParam("MusicVolume", -20);
    s.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(s.EffectiveGain(), 1.0f);  // not before the phase
    Audio::Step(kDt);
    EXPECT_NEAR(s.EffectiveGain(), 0.05f, 1e-6f);
    EXPECT_NEAR(dev->Gain(1), 0.05f, 1e-6f);  // the device got the same value
    Mixer::SetParam("SFXVolume", -40);  // another bus: the music source is unaffected
    Audio::Step(kDt);
    EXPECT_NEAR(s.EffectiveGain(), 0.05f, 1e-6f);
}

TEST_F(AudioTest, NullDeviceDetectsTheEndOfAClip) {
    struct Case { float pitch; int framesToEnd; };
    // 1 s clip at 64 frames per second: the end is reached in the phase where time hits 1 s.
    const Case cases[] = {{1.0f, 64}, {2.0f, 32}, {0.5f, 128}};
    auto clip = Tone("one_second", 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
        SoundSource s;
        s.SetClip(clip.get());
        s.SetPitch(c.pitch);
        s.Play();
        Audio::Step(kDt);  // the frame it starts in does not advance it
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_EQ(s.Time(), 0.0);
        Steps(c.framesToEnd - 1);
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_NEAR(s.Time(), 1.0 - kDt * c.pitch, 1e-9);
        Steps(1);
        EXPECT_FALSE(s.IsPlaying());
        EXPECT_FALSE(s.IsPaused());
        EXPECT_EQ(s.Time(), 0.0);
    }
}

TEST_F(AudioTest, NullDeviceWrapsLoopsAndKeepsPlaying) {
    auto clip = Tone("loop", 0.5);
    SoundSource s;
    s.SetClip(clip.get());
    s.SetLoop(true);
    s.Play();
    Steps(1 + 32 * 3 + 8);  // three whole loops and an eighth of a second
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 0.125, 1e-9);
    // Turning the loop off mid-play lets it end at the end of the current cycle.
    s.SetLoop(false);
    Steps(23);
    EXPECT_TRUE(s.IsPlaying());
    Steps(1);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioTest, PauseResumeStopAndRewind) {
    auto clip = Tone("ctl", 1.0);
    SoundSource s;
    s.SetClip(clip.get());
    s.Play();
    Steps(1 + 16);
    EXPECT_DOUBLE_EQ(s.Time(), 0.25);
    s.Pause();
    EXPECT_TRUE(s.IsPaused());
    EXPECT_FALSE(s.IsPlaying());
    Steps(100);  // a paused source holds its place and never ends
    EXPECT_TRUE(s.IsPaused());
    EXPECT_DOUBLE_EQ(s.Time(), 0.25);
    s.Resume();
    Steps(16);
    EXPECT_DOUBLE_EQ(s.Time(), 0.5);
    s.SetTime(0);
    EXPECT_DOUBLE_EQ(s.Time(), 0.0);
    Steps(8);
    EXPECT_DOUBLE_EQ(s.Time(), 0.125);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    s.Resume();  // resume only undoes a pause
    EXPECT_FALSE(s.IsPlaying());
    Steps(4);
    EXPECT_EQ(s.Time(), 0.0);
}

TEST_F(AudioTest, PlayCountCountsEveryPlayIncludingRefusedOnes) {
    auto clip = Tone("count", 1.0);
    Audio::InstallDevice(std::make_unique<NullAudioDevice>(1));
    SoundSource a, b, silent;
    a.SetClip(clip.get());
    b.SetClip(clip.get());
    a.Play();
    a.Play();  // a restart is a new play
    EXPECT_EQ(a.PlayCount(), 2u);
    EXPECT_TRUE(a.IsPlaying());

    LogCapture log;
    b.Play();  // the device has no voice left
    EXPECT_EQ(b.PlayCount(), 1u);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("count"));
    Steps(3);
    EXPECT_FALSE(b.IsPlaying());

    silent.Play();  // no clip: silence, counted, nothing logged here
    EXPECT_EQ(silent.PlayCount(), 1u);
    EXPECT_FALSE(silent.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AudioTest, CopiedSourceTakesSettingsButNotThePlay) {
    auto clip = Tone("copy", 1.0);
    SoundSource a;
    a.SetClip(clip.get());
    a.SetVolume(0.3f);
    a.SetPitch(1.5f);
    a.SetLoop(true);
    a.SetBus(AudioBus::Voice);
    a.Play();
    SoundSource b(a);
    EXPECT_EQ(b.GetClip(), clip.get());
    EXPECT_FLOAT_EQ(b.Volume(), 0.3f);
    EXPECT_FLOAT_EQ(b.Pitch(), 1.5f);
    EXPECT_TRUE(b.Loop());
    EXPECT_EQ(b.Bus(), AudioBus::Voice);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(b.PlayCount(), 0u);
    b.Play();
    a.Stop();
    Steps(2);
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(AudioTest, BadValuesAreRefusedOrClamped) {
    LogCapture log;
    SoundSource s;
    s.SetPitch(0);
    s.SetPitch(-1);
    s.SetPitch(NAN);
    EXPECT_FLOAT_EQ(s.Pitch(), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    s.SetVolume(3);
    EXPECT_FLOAT_EQ(s.Volume(), 1.0f);
    s.SetVolume(-1);
    EXPECT_FLOAT_EQ(s.Volume(), 0.0f);
    s.SetVolume(NAN);
    EXPECT_FLOAT_EQ(s.Volume(), 0.0f);
}

// ---- clips ----------------------------------------------------------------------------------

TEST(ClipDecode, WavRoundTripAndRefusals) {
    std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32768, 5, 6, 7};
    std::string err;
    auto stereo = Clip::DecodeWav("st", Clip::EncodeWav(22050, 2, pcm), err);
    ASSERT_TRUE(stereo) << err;
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->Frames(), 4u);
    EXPECT_EQ(stereo->Samples(), pcm);
    EXPECT_NEAR(stereo->Length(), 4.0 / 22050, 1e-9);
    EXPECT_FALSE(stereo->Stream());

    auto bytes = Clip::EncodeWav(8000, 1, pcm);
    struct Broken { const char* what; std::vector<uint8_t> data; const char* reason; };
    auto eightBit = bytes;
    eightBit[34] = 8;
    auto sixChannels = bytes;
    sixChannels[22] = 6;
    auto floatFormat = bytes;
    floatFormat[20] = 3;
    auto noData = std::vector<uint8_t>(bytes.begin(), bytes.begin() + 36);
    const Broken cases[] = {
        {"empty", {}, "RIFF"},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
        {"8-bit", eightBit, "8-bit"},
        {"6 channels", sixChannels, "6 channels"},
        {"float", floatFormat, "not PCM"},
        {"no data", noData, "no data"},
    };
    for (const Broken& b : cases) {
        err.clear();
        EXPECT_EQ(Clip::DecodeWav("x", b.data, err), nullptr) << b.what;
        EXPECT_NE(err.find(b.reason), std::string::npos) << b.what << ": " << err;
    }
    // A data chunk whose size was never patched reads what is there.
    auto unpatched = bytes;
    unpatched[40] = unpatched[41] = unpatched[42] = unpatched[43] = 0xFF;
    auto u = Clip::DecodeWav("u", unpatched, err);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Frames(), pcm.size());

    EXPECT_EQ(Clip::DecodeOgg("o", bytes, err), nullptr);  // a WAV is no Ogg stream
    EXPECT_FALSE(err.empty());
}

// Ogg streams that broke the decoder (found by fuzzing): a comment header lying about its lengths
// (one made it write before a block, one free pointers it never set) and a codebook whose
// dimension overflowed a power. Each is refused with a reason; the genuine streams they were
// mutated from still decode.
TEST(ClipDecode, OggWithLyingCommentHeaderIsRefused) {
    auto read = [](const char* name) {
        std::ifstream f(std::string(BF_SOURCE_DIR) + "/fuzz/corpus/ogg/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    std::string err;
    for (const char* good : {"mono.ogg", "stereo.ogg"}) {
        const auto bytes = read(good);
        ASSERT_FALSE(bytes.empty()) << good;
        auto clip = Clip::DecodeOgg(good, bytes, err);
        ASSERT_TRUE(clip) << good << ": " << err;
        EXPECT_GT(clip->Frames(), 0u) << good;
    }
    for (const char* broken : {"crash_comment_list.ogg", "crash_comment_length.ogg", "crash_codebook_dimension.ogg"}) {
        const auto bytes = read(broken);
        ASSERT_FALSE(bytes.empty()) << broken;
        err.clear();
        EXPECT_EQ(Clip::DecodeOgg(broken, bytes, err), nullptr) << broken;
        EXPECT_FALSE(err.empty()) << broken;
    }
    // Cut anywhere inside its headers, a genuine stream is refused, never read past its end.
    const auto whole = read("mono.ogg");
    for (size_t cut : {size_t(0), size_t(4), size_t(27), size_t(60), size_t(120)}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(std::min(cut, whole.size())));
        EXPECT_EQ(Clip::DecodeOgg("cut", part, err), nullptr) << cut;
    }
}

TEST(ClipDecode, LongClipsStream) {
    EXPECT_TRUE(Tone("long", Clip::kStreamThresholdSeconds + 1, 4000)->Stream());
    EXPECT_FALSE(Tone("short", 1.0)->Stream());
}

class ClipLookupTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _root = fs::temp_directory_path() / fs::path("bf_clips_" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "files");
        fs::create_directories(_root / "generated");
        Clips::SetSearchPaths({(_root / "files").string(), (_root / "generated").string()});
    }
    void TearDown() override {
        fs::remove_all(_root);
        AudioTest::TearDown();
    }
    void Put(const char* folder, const std::string& name, double seconds) {
        auto c = Tone(name, seconds);
        WriteFile(_root / folder / (name + ".wav"), Clip::EncodeWav(c->SampleRate(), 1, c->Samples()));
    }
    fs::path _root;
};

TEST_F(ClipLookupTest, MissingFileWarnsOnceAndPlaysSilence) {
    LogCapture log;
    const Clip* c = Clips::Get("SFX_not_there");
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Clips::Get("SFX_not_there"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("SFX_not_there"));
    SoundSource s;
    s.SetClip(c);
    s.Play();
    Steps(3);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(ClipLookupTest, RecordedFileWinsAndBrokenOneFallsBack) {
    Put("generated", "SFX_a", 0.5);
    Put("files", "SFX_a", 0.25);
    Put("generated", "SFX_b", 0.5);
    WriteFile(_root / "files" / "SFX_b.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    WriteFile(_root / "files" / "SFX_c.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});

    LogCapture log;
    const Clip* a = Clips::Get("SFX_a");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->Length(), 0.25f);
    EXPECT_EQ(Clips::Get("SFX_a"), a);  // identity: the same object every time
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    const Clip* b = Clips::Get("SFX_b");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->Length(), 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("SFX_b.wav"));

    log.Clear();
    EXPECT_EQ(Clips::Get("SFX_c"), nullptr);
    EXPECT_EQ(Clips::Get("SFX_c"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("SFX_c.ogg"));

    EXPECT_EQ(Clips::Get("../files/SFX_a"), nullptr);  // names never leave the sound folders
}

// ---- the real backend -----------------------------------------------------------------------

// OpenAL Soft's wave writer mixes in real time on its own thread, so this test waits in real time
// (never the engine: it only calls the audio phase between sleeps).
TEST_F(AudioTest, OpenAlWaveWriterRecordsAudibleMix) {
    fs::path dir = fs::temp_directory_path() / fs::path("bf_alwave_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path wav = dir / "mix.wav", conf = dir / "alsoft.conf";
    {
        std::ofstream f(conf);
        f << "[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\n[wave]\nfile=" << wav.string() << "\n";
    }
    const char* old = std::getenv("ALSOFT_CONF");
    std::string saved = old ? old : "";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    bool opened = Audio::OpenDevice();
    if (!opened) {
        if (old) ::setenv("ALSOFT_CONF", saved.c_str(), 1); else ::unsetenv("ALSOFT_CONF");
        fs::remove_all(dir);
        GTEST_SKIP() << "OpenAL could not open a device (wave writer), so the real mix is not checked";
    }
    auto tone = Tone("wave_tone", 0.6, 22050, 1, 660.0f);
    // 48 kHz stereo: the four 64 KiB buffers hold 1.37 s, so playing 1.8 s needs refills.
    auto music = Tone("wave_stream", Clip::kStreamThresholdSeconds + 2, 48000, 2, 220.0f);
    ASSERT_TRUE(music->Stream());
    SoundSource s, m;
    s.SetClip(tone.get());
    s.Play();
    m.SetClip(music.get());
    m.SetBus(AudioBus::Music);
    m.Play();
    for (int i = 0; i < 90; ++i) {
        ::usleep(20000);
        Audio::Step(0.02);
    }
    EXPECT_FALSE(s.IsPlaying());  // 0.6 s clip after ~1.8 s
    EXPECT_TRUE(m.IsPlaying());
    EXPECT_GT(m.Time(), 1.5);     // went on past what the first buffers held
    m.Stop();
    Audio::UseNullDevice();  // closes the device: the writer completes the file
    if (old) ::setenv("ALSOFT_CONF", saved.c_str(), 1); else ::unsetenv("ALSOFT_CONF");

    std::ifstream f(wav, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u) << "wave writer produced no file";
    std::string err;
    auto mix = Clip::DecodeWav("mix", bytes, err);
    fs::remove_all(dir);
    ASSERT_TRUE(mix) << err;
    auto rmsOf = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(mix->Samples()[i]) * mix->Samples()[i];
        return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
    };
    size_t n = mix->Samples().size();
    ASSERT_GT(n, size_t(mix->SampleRate()) * 2);
    EXPECT_GT(rmsOf(0, n), 300.0) << "the mix written by the backend is silent";
    // The stretch just before the stop comes from refilled stream buffers.
    size_t tail = size_t(mix->SampleRate()) * size_t(mix->Channels()) / 4;
    EXPECT_GT(rmsOf(n - tail * 2, n - tail), 300.0) << "the stream went silent after its first buffers";
}

}  // namespace

// ---- the software mix written to a file ----------------------------------------------------------

namespace {
std::shared_ptr<Clip> Constant(const std::string& name, double seconds, int rate, int16_t value) {
    return std::make_shared<Clip>(name, rate, 1, std::vector<int16_t>(size_t(seconds * rate), value));
}
std::shared_ptr<Clip> ReadBack(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string err;
    auto clip = Clip::DecodeWav("mix", bytes, err);
    EXPECT_TRUE(clip) << err;
    return clip;
}
// Left-channel sample at a time of the recording.
int16_t At(const Clip& mix, double seconds) { return mix.Samples()[size_t(seconds * mix.SampleRate()) * 2]; }
}  // namespace

// The mix follows the frames' time, not the wall clock: each audio phase adds exactly its frame's
// sound, a voice sounds at its gain from its start, ends or wraps where the null device says, the
// sizes are valid while the run goes on, and sums beyond full scale are clamped and counted.
TEST_F(AudioTest, WavWriterRecordsTheMixOnTheFramesClock) {
    fs::path dir = fs::temp_directory_path() / fs::path("bf_wavwriter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "mix.wav";
    auto owned = std::make_unique<WavWriterAudioDevice>(wav.string());
    ASSERT_TRUE(owned->Ok()) << owned->Error();
    WavWriterAudioDevice* writer = owned.get();
    Audio::InstallDevice(std::move(owned));
    ASSERT_FALSE(Audio::UsingNullDevice());

    auto half = Constant("half", 0.25, 8000, 16384);       // 0.5 of full scale for 0.25 s
    auto loud = Constant("loud", 10, 22050, 24576);        // 0.75, long enough to overlap
    SoundSource a, b;
    a.SetClip(half.get());
    a.SetVolume(0.5f);
    a.Play();
    Steps(32);                                              // 0.5 s
    EXPECT_FALSE(a.IsPlaying());
    a.SetLoop(true);
    a.SetPitch(2);                                          // 0.125 s per turn from now
    a.Play();
    b.SetClip(loud.get());
    Steps(16);                                              // 0.25 s alone
    b.Play();
    Steps(16);                                              // 0.25 s together: 0.25 + 0.75 > 1
    a.Stop();
    b.Stop();
    Steps(8);
    writer->Flush();
    EXPECT_DOUBLE_EQ(writer->SecondsWritten(), 1.125);

    {
        auto mix = ReadBack(wav);  // read while the device is still open
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->Channels(), 2);
        EXPECT_EQ(mix->Frames(), size_t(1.125 * WavWriterAudioDevice::kSampleRate));
        EXPECT_NEAR(At(*mix, 0.1), 8192, 2);   // 0.5 of the clip at volume 0.5
        EXPECT_EQ(At(*mix, 0.3), 0);           // the clip ended at 0.25 s
        EXPECT_NEAR(At(*mix, 0.6), 8192, 2);   // looping at double speed...
        EXPECT_NEAR(At(*mix, 0.74), 8192, 2);  // ...still sounding after two turns
        EXPECT_EQ(At(*mix, 0.9), 32767);       // the sum is clamped
        EXPECT_EQ(At(*mix, 1.1), 0);           // silence after the stops
    }
    EXPECT_EQ(writer->ClippedSamples(), uint64_t(0.25 * WavWriterAudioDevice::kSampleRate) * 2);
    EXPECT_NEAR(writer->PeakSum(), 1.0f, 1e-3f);

    Audio::UseNullDevice();  // closes the file
    fs::remove_all(dir);
}

TEST_F(AudioTest, WavWriterThatCannotOpenItsFileSaysWhy) {
    WavWriterAudioDevice writer("/nonexistent-folder/for/sure/mix.wav");
    EXPECT_FALSE(writer.Ok());
    EXPECT_FALSE(writer.Error().empty());
    writer.Update(0.5);  // silent, like the null device
    EXPECT_EQ(writer.SecondsWritten(), 0);
}

// ---- the voice table of the software devices -----------------------------------------------------

// The null device and the WAV writer hand out and honour handles alike. A handle stays its voice's
// through a stop and a natural end, so a source that plays again finds its own voice and never a
// newer one; a destroyed handle answers as no voice and ignores commands until its slot goes to the
// next voice asked for, which starts with none of the old voice's settings.
TEST(SoftwareVoiceTable, HandlesOutliveStopsAndEndsAndFreedSlotsAreReused) {
    const fs::path wav = fs::temp_directory_path() / fs::path("bf_voices_" + std::to_string(::getpid()) + ".wav");
    struct Device {
        const char* name;
        std::function<std::unique_ptr<SoftwareAudioDevice>()> make;
    };
    const Device devices[] = {
        {"null", [] { return std::make_unique<NullAudioDevice>(); }},
        {"wav-writer", [&] { return std::make_unique<WavWriterAudioDevice>(wav.string()); }},
    };
    auto shortClip = Constant("short", 0.25, 8000, 1000);
    auto longClip = Constant("long", 1.0, 8000, 1000);
    const Clip empty("empty", 8000, 1, {});
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        auto dev = d.make();
        const uint32_t a = dev->CreateVoice(), b = dev->CreateVoice();
        EXPECT_EQ(a, 1u);
        EXPECT_EQ(b, 2u);
        dev->Start(a, *longClip, 0, false, 1, 0.5f);
        dev->Start(b, *shortClip, 0, false, 1, 0.25f);
        dev->Stop(a);
        EXPECT_FALSE(dev->State(a).playing);
        EXPECT_EQ(dev->State(a).time, 0.0);
        EXPECT_FLOAT_EQ(dev->Gain(a), 0.5f);  // stopped, and still its voice
        for (int i = 0; i < 32; ++i) dev->Update(kDt);
        EXPECT_FALSE(dev->State(b).playing);  // ran out of its 0.25 s
        EXPECT_EQ(dev->State(b).time, 0.0);
        EXPECT_FLOAT_EQ(dev->Gain(b), 0.25f);
        const uint32_t c = dev->CreateVoice();
        EXPECT_EQ(c, 3u);  // neither the stopped nor the finished voice's slot
        dev->Start(b, *shortClip, 0.125, false, 1, 0.25f);
        EXPECT_TRUE(dev->State(b).playing);
        EXPECT_EQ(dev->State(b).time, 0.125);

        dev->DestroyVoice(a);
        EXPECT_EQ(dev->LiveVoices(), 2u);
        dev->Start(a, *longClip, 0, true, 1, 1);
        dev->SetGain(a, 0.9f);
        EXPECT_FALSE(dev->State(a).playing);
        EXPECT_EQ(dev->Gain(a), 0.0f);
        EXPECT_EQ(dev->CreateVoice(), a);
        EXPECT_FALSE(dev->State(a).playing);
        EXPECT_FLOAT_EQ(dev->Gain(a), 1.0f);
        for (uint32_t stray : {0u, 99u}) {
            dev->Stop(stray);
            dev->DestroyVoice(stray);
            EXPECT_FALSE(dev->State(stray).playing) << stray;
        }
        EXPECT_EQ(dev->LiveVoices(), 3u);

        // Starts and seeks land inside the clip; an empty clip never plays; a paused voice counts
        // as playing and holds its place however long the device runs.
        dev->Start(c, *longClip, 5.0, false, 1, 1);
        EXPECT_TRUE(dev->State(c).playing);
        EXPECT_EQ(dev->State(c).time, 1.0);
        dev->Seek(c, -1);
        EXPECT_EQ(dev->State(c).time, 0.0);
        dev->Seek(c, 0.5);
        EXPECT_EQ(dev->State(c).time, 0.5);
        dev->Start(c, empty, 0, true, 1, 1);
        EXPECT_FALSE(dev->State(c).playing);
        dev->Start(c, *longClip, 0.25, false, 1, 1);
        dev->Pause(c);
        for (int i = 0; i < 128; ++i) dev->Update(kDt);
        EXPECT_TRUE(dev->State(c).playing);
        EXPECT_EQ(dev->State(c).time, 0.25);
    }
    fs::remove(wav);
}

// A voice limit counts the live voices: destroying one frees its place for the next.
TEST(SoftwareVoiceTable, LimitCountsLiveVoices) {
    NullAudioDevice dev(2);
    EXPECT_EQ(dev.CreateVoice(), 1u);
    EXPECT_EQ(dev.CreateVoice(), 2u);
    EXPECT_EQ(dev.CreateVoice(), 0u);
    dev.Stop(1);  // a stopped voice still holds its place
    EXPECT_EQ(dev.CreateVoice(), 0u);
    dev.DestroyVoice(1);
    EXPECT_EQ(dev.CreateVoice(), 1u);
    EXPECT_EQ(dev.CreateVoice(), 0u);
}
