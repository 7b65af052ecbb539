// Stands in for libFuzzer's driver in ordinary builds: runs a fuzz target over every file of the
// folders (or files) given, then over a fixed set of mutations of each (bit flips, truncations,
// byte runs, splices), drawn from a seeded generator so a failure here repeats exactly. A target
// that crashes or trips a sanitizer fails the test; the file that did it is named first.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present only in sanitizer builds.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// SplitMix64: the driver's own tiny generator; the game's generator is not needed for this.
struct Mix {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : size_t(Next() % n); }
};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& in, const std::vector<uint8_t>& other, Mix& r) {
    std::vector<uint8_t> out = in;
    const int edits = 1 + int(r.Below(4));
    for (int e = 0; e < edits; ++e) {
        switch (r.Below(6)) {
            case 0:  // flip a bit
                if (!out.empty()) out[r.Below(out.size())] ^= uint8_t(1u << r.Below(8));
                break;
            case 1:  // cut the tail: a truncated download
                out.resize(r.Below(out.size() + 1));
                break;
            case 2: {  // an interesting byte somewhere
                static const uint8_t kBytes[] = {0, 0xff, 0x7f, 0x80, '"', '{', '}', '[', ']', ',', ':', '-', '9', 'e'};
                if (!out.empty()) out[r.Below(out.size())] = kBytes[r.Below(sizeof kBytes)];
                break;
            }
            case 3: {  // insert a run of one byte
                const size_t at = r.Below(out.size() + 1);
                out.insert(out.begin() + long(at), 1 + r.Below(16), uint8_t(r.Next()));
                break;
            }
            case 4: {  // delete a span
                if (out.empty()) break;
                const size_t at = r.Below(out.size());
                const size_t n = std::min(out.size() - at, 1 + r.Below(32));
                out.erase(out.begin() + long(at), out.begin() + long(at + n));
                break;
            }
            default: {  // splice in a piece of another corpus file
                if (other.empty()) break;
                const size_t from = r.Below(other.size());
                const size_t n = std::min(other.size() - from, 1 + r.Below(64));
                const size_t at = r.Below(out.size() + 1);
                out.insert(out.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
                break;
            }
        }
    }
    return out;
}

// The input being run, written out when the process dies so a mutation that failed can be fed
// to the target again (or to the libFuzzer build) and added to the corpus.
const std::vector<uint8_t>* gCurrent = nullptr;
const char* gCrashFile = "replay-crash.bin";

void DumpCurrent() {
    if (!gCurrent) return;
    if (FILE* f = std::fopen(gCrashFile, "wb")) {
        std::fwrite(gCurrent->data(), 1, gCurrent->size(), f);
        std::fclose(f);
        std::fprintf(stderr, "replay: the failing input was written to %s\n", gCrashFile);
    }
    gCurrent = nullptr;
}

void OnSignal(int sig) {
    DumpCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void Run(const std::vector<uint8_t>& in) {
    gCurrent = &in;
    LLVMFuzzerTestOneInput(in.data(), in.size());
    gCurrent = nullptr;
}

bool ReadFile(const std::filesystem::path& p, std::vector<uint8_t>& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int mutations = 200;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--mutations=", 0) == 0) {
            mutations = std::max(0, std::atoi(a.c_str() + 12));
            continue;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(a, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.emplace_back(a);
        }
    }
    std::sort(files.begin(), files.end());  // directory order differs between machines
    if (files.empty()) {
        std::fprintf(stderr, "replay: no corpus files given\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> inputs(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ReadFile(files[i], inputs[i])) {
            std::fprintf(stderr, "replay: cannot read %s\n", files[i].c_str());
            return 2;
        }
    }
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(DumpCurrent);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, OnSignal);
    for (size_t i = 0; i < files.size(); ++i) {
        std::fprintf(stderr, "replay: %s\n", files[i].c_str());
        Run(inputs[i]);
    }
    long runs = long(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        Mix r{0xB4EADull * (i + 1)};
        for (int m = 0; m < mutations; ++m) {
            const auto& other = inputs[r.Below(inputs.size())];
            std::vector<uint8_t> in = Mutate(inputs[i], other, r);
            Run(in);
            ++runs;
        }
    }
    std::fprintf(stderr, "replay: %ld runs over %zu corpus files, no failure\n", runs, files.size());
    return 0;
}
