/*
 * Plays a loaded sample through the engine's player voice and turns the pad's words into settings.
 * load converts a source (a file, or a slice of a host file handle) to a mono temp file, maps it,
 * resets the effect chain and calls prime, then startVoice. feed fills the grain ring from the
 * mapping (grain shifter, time stretch or a plain copy in matrix mode) and runs the effect chain
 * into the player's output ring. renderToFile and the voice recording write that sound to disk
 * instead. The mapping, read position, stretch table and effect state change only under the
 * VoiceStream lock; the word settings are atomics that feed reads at each call.
 */
#include "engine/player/player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/codec/sample_file.h"
#include "engine/codec/zul_codec.h"
#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/render/render.h"
#include "engine/sample_reads.h"
#include "engine/stretch/stretch_analysis.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace yx::engine {

namespace {

// Passed to makeWavHeader44 as the output mode of every header this file writes.
constexpr int16_t kMonoOutput = 2;  // output-mode word of a mono header
// Number of samples faded to zero at the end of a sound rendered to file.
constexpr int32_t kRenderFade = 32;
// Samples of the fade at the end of a matrix step; the fade loop divides by it with a shift of 6,
// so the two must stay in step.
constexpr int32_t kMatrixFade = 64;
constexpr int32_t kPassFade = 32;  // a loop pass cut inside the sound ends in this fade
// Volume given to a voice while its play cursor is moved, so that the jump is not heard.
constexpr int32_t kSilentVolume = -10000;

// Identifies the file behind a host handle by device, inode, size and modification time in
// nanoseconds. wavToTemp uses it to reuse a cached copy. Either a handle with no native path or a
// failed stat gives nullopt, so that read is never served from the cache.
std::optional<FileIdentity> nativeIdentity(int32_t handle) {
    const std::string native = sys::fileNativePath(handle);
    if (native.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
                        int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Clamps to ±32767, so -32768 never comes out of it.
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, -32767, 32767)); }

}  // namespace

// Scales the last 128 samples by k/128, where k counts back from the end: the final sample becomes
// 0 and the 128th from the end keeps 127/128. A vector shorter than 128 is faded over its whole
// length.
void fadeOutTail(std::vector<int16_t>& samples) {
    constexpr int32_t kFadeSamples = 128;
    const size_t n = samples.size();
    for (int32_t k = 0; k < kFadeSamples && size_t(k) < n; ++k) {
        int16_t& s = samples[n - 1 - size_t(k)];
        s = int16_t(int32_t(s) * k / kFadeSamples);
    }
}

// The echo and robot lines get one cell per two bar frames; load resizes them when the bar length
// has changed.
Player::Player(Engine& engine) : e_(engine), chain_(size_t(engine.sizes().barFrames() / 2)) {
    // Lets wavToTemp recognise a second read of the same container slice and skip the host read.
    seams_.handleIdentity = &nativeIdentity;
}

Player::~Player() { closeFile(); }

int32_t Player::barFrames() const { return e_.sizes().barFrames(); }

std::string Player::playerTempName() { return e_.tempName(1); }

void Player::resetForInit() {
    closeFile();
    // 16384 is the unity factor: stretchInto divides the pitch by 16384.
    pitch_.store(16384, std::memory_order_release);
    loop_.store(1, std::memory_order_release);
    mode_.store(0, std::memory_order_release);
    stretch_.store(0, std::memory_order_release);
    konvert_.store(0, std::memory_order_release);
    recordVoice_.store(0, std::memory_order_release);
    recMode_.store(0, std::memory_order_release);
    renderMark_.store(false, std::memory_order_release);
    recordName_.clear();
    recordBytes_.store(0, std::memory_order_release);
    // A fresh chain at the current bar size, so that no echo or robot state survives a
    // re-initialisation.
    chain_ = EffectChainState(size_t(barFrames() / 2));
    coeffs_ = EffectCoefficients{};
    shifter_ = GrainShifter{};
    fileChanged();
    lastCopy_.reset();
    // A following startVoice then finds the ring output not started and getTime reports 0.
    e_.renderer().resetRingStarted();
}

bool Player::keepsPitch() const { return stretch_.load(std::memory_order_acquire) == 1; }

void Player::appendVoiceRecording(std::span<const uint8_t> bytes) {
    // Called from the refill under VoiceStreamLock, like every change of the file.
    if (recordFile_ == 0 || bytes.empty()) return;
    // Only a fully written block is counted. finishRecording truncates the file to this count, so
    // the bytes of a short write are cut off.
    if (sys::fileWrite(recordFile_, bytes.data(), bytes.size()) == int64_t(bytes.size()))
        recordBytes_.fetch_add(int64_t(bytes.size()), std::memory_order_acq_rel);
}

void Player::install() {
    Renderer& r = e_.renderer();
    // Each handler receives the word's value and returns what the word yields to the host; the
    // param handlers always return 1.
    auto set = [&](const char* word, std::function<intptr_t(intptr_t)> h) { r.setWordHandler(word, std::move(h)); };
    auto param = [&](const char* word, int id) {
        set(word, [this, id](intptr_t v) {
            e_.setParam(id, int32_t(v));
            return intptr_t(1);
        });
    };
    set("Taste", [this](intptr_t v) {
        // Example: v=24 gives index 1 and pitchTable[0]; v=0 gives index 25.
        const intptr_t index = 25 - v;  // keys 0..24; others leave the pitch alone
        if (index >= 1 && index <= kPitchStepCount) pitch_.store(e_.pitchTable()[size_t(index - 1)], std::memory_order_release);
        return intptr_t(1);
    });
    param("CutOff", kPadCutOff);
    param("Resonance", kPadResonance);
    param("OverDrive", kPadOverDrive);
    param("FilterVolume", kPadFilterVolume);
    param("EchoTime", kPadEchoTime);
    param("FeedBack", kPadFeedBack);
    param("EchoVolume", kPadEchoVolume);
    param("RobotColor", kPadRobotColor);
    param("RobotVolume", kPadRobotVolume);
    param("Distortion1", kPadDistortion1);
    param("Distortion2", kPadDistortion2);
    param("SampleVolume", kPadSampleVolume);
    param("FilterLed", kPadFilterLed);
    param("DistortionLed", kPadDistortionLed);
    param("VolLed", kPadVolLed);
    set("EchoLed", [this](intptr_t v) {
        // On the change from on to off the echo line is emptied, so switching it back on starts
        // from silence rather than from an old tail.
        if (e_.param(kPadEchoLed) != 0 && v == 0) clearLine(chain_.echoLine);
        e_.setParam(kPadEchoLed, int32_t(v));
        return intptr_t(1);
    });
    set("RoboLed", [this](intptr_t v) {
        // Same rule as EchoLed for the robot line.
        if (e_.param(kPadRoboLed) != 0 && v == 0) clearLine(chain_.robotLine);
        e_.setParam(kPadRoboLed, int32_t(v));
        return intptr_t(1);
    });
    set("LoopMode", [this](intptr_t v) {
        loop_.store(int32_t(v), std::memory_order_release);
        if (loaded()) {
            stop();
            // Reloading the prepared temp file runs prime and startVoice again, so the new loop
            // flag reaches prepareVoice and the read limit in feed.
            load("", kReloadPrepared, 0, 0, 0);
        }
        return intptr_t(1);
    });
    set("PlayMatrix", [this](intptr_t v) { return intptr_t(playMatrix(int32_t(v))); });
    set("MatrixMode", [this](intptr_t) { return intptr_t(matrixMode()); });
    set("StretchMode", [this](intptr_t v) {
        stretch_.store(int32_t(v), std::memory_order_release);
        // Builds the analysed stretch table on this thread; until it is in place, prime uses plain
        // blocks.
        if (v == 1) ensureStretchTable();
        return intptr_t(1);
    });
    set("KonvertMode", [this](intptr_t v) {
        konvert_.store(int32_t(v), std::memory_order_release);
        return intptr_t(1);
    });
    set("RecordAn", [this](intptr_t v) {
        recordVoice_.store(int32_t(v), std::memory_order_release);
        return intptr_t(1);
    });
    set("RecordAus", [this](intptr_t) {
        finishRecording();
        return intptr_t(1);
    });
    set("StretchRegler", [this](intptr_t v) {
        pitch_.store(int32_t(v), std::memory_order_release);
        return intptr_t(1);
    });
    set("RecMode", [this](intptr_t v) {
        recMode_.store(int32_t(v), std::memory_order_release);
        // Leaving the record mode drops the measured duplex offset that GetVersatz reports.
        if (v == 0) e_.renderer().resetDuplexMeasurement();
        return intptr_t(1);
    });
    set("GetVersatz", [this](intptr_t) { return intptr_t(e_.renderer().duplexOffset()); });
    // Words matching no handler are taken as record file names (see unknownWord).
    r.setUnknownWordHandler([this](std::string_view w) { return unknownWord(w); });
}

void Player::clearLine(std::vector<int32_t>& line) {
    // Takes the lock that feed holds, so a line is never cleared during an effect pass.
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    std::fill(line.begin(), line.end(), 0);
}

// ---------------------------------------------------------------- mapping and feed

void Player::runMapping() {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    // Recomputes the effect coefficients from the current pad parameters; the chain pointer also
    // lets the mapping change the chain's state.
    mapEffectPad([this](int id) { return e_.param(id); }, barFrames(), coeffs_, &chain_);
}

// Makes bytes of output at ringOffset in the output ring. Example with a ring of 8820 bytes (4410
// samples), bytes=3000 and ringOffset=7000: 1500 samples go from 3500, as 910 up to the ring's end
// and 590 from 0. An empty buffer or bytes <= 0 leaves the rings untouched.
void Player::feed(int32_t bytes, int32_t ringOffset) {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    const EngineBuffers& b = e_.buffers();
    if (!b.playerGrain || !b.playerOut || bytes <= 0) return;
    // The ring length in bytes, rounded down to even so that it holds whole 16-bit samples.
    const int32_t ringBytes = barFrames() & ~1;
    const int32_t ringSamples = ringBytes / 2;
    auto* grain = reinterpret_cast<int16_t*>(b.playerGrain.get());
    auto* out = reinterpret_cast<int16_t*>(b.playerOut.get());
    const int32_t samples = std::min(bytes, ringBytes) / 2;
    // An out-of-range offset is clamped into the ring rather than rejected.
    const int32_t start = std::clamp(ringOffset / 2, 0, ringSamples - 1);

    const bool loop = loop_.load(std::memory_order_acquire) != 0;
    const bool matrix = mode_.load(std::memory_order_acquire) == kMatrixPlayerMode;
    const bool stretch = stretch_.load(std::memory_order_acquire) == 1;
    const auto* src = reinterpret_cast<const int16_t*>(file_.data);
    const int32_t srcSamples = int32_t(fileLength_ / 2);

    // Samples that come from the file: all of them while looping, else up to the end of the
    // sound (its stretched length in the stretch mode).
    int64_t made = samples;
    // readPos_ and soundLength are in bytes. Example: a sound of 1000 bytes read up to 600 gives
    // 200 real samples; the rest of the block is silence.
    if (!loop) made = std::clamp<int64_t>(soundLength(stretch) - readPos_, 0, samples * 2) / 2;
    // With no mapped sound every sample of the block is silence.
    if (!src || srcSamples <= 0) made = 0;

    // Published as results for the host, then handed to the shifter before it runs.
    const GrainParams gp = computeGrainParams(pitch_.load(std::memory_order_acquire), stretch);
    e_.setResult(kResultGrainStep, gp.startStep);
    e_.setResult(kResultGrainInterval, gp.interval);
    e_.setResult(kResultGrainPhase, gp.phaseIncrement);
    shifter_.setParams(gp);

    // One or two pieces of the grain ring.
    auto pieces = [&](int32_t from, int32_t count, auto&& fn) {
        // The part up to the ring's end; the remainder wraps to 0, and done tells fn how many
        // samples came before it.
        const int32_t first = std::min(count, ringSamples - from);
        if (first > 0) fn(from, first, 0);
        if (count - first > 0) fn(0, count - first, first);
    };
    pieces(start, samples, [&](int32_t at, int32_t n, int32_t done) {
        // Of this piece, the samples still inside the sound; the rest is zero-filled below.
        const int32_t real = int32_t(std::clamp<int64_t>(made - done, 0, n));
        if (real > 0) {
            if (matrix) {
                // Matrix mode copies the file as it is, wrapping at its end, starting from the
                // read position plus the samples of the earlier piece.
                int64_t pos = (readPos_ / 2 + done) % srcSamples;
                for (int32_t i = 0; i < real; ++i) {
                    grain[at + i] = src[pos];
                    if (++pos == srcSamples) pos = 0;
                }
            } else if (stretch) {
                stretchInto(grain + at, real, loop);
            } else {
                shifter_.output = grain + at;
                shifter_.count = real;
                RunGrainShifter(shifter_);
            }
        }
        std::fill(grain + at + real, grain + at + n, int16_t(0));
    });
    // The position moves by the whole block, silence included, so once the sound is over the made
    // count stays at 0.
    readPos_ += int64_t(samples) * 2;

    pieces(start, samples, [&](int32_t at, int32_t n, int32_t) {
        // The second pass reads the grain just written at the same ring positions; at tells the
        // chain where in its ring the block starts.
        EffectChain(coeffs_, chain_, out + at, out + at + n, at, grain + at, stretch);
    });
}

// ---------------------------------------------------------------- voice 4

void Player::lockToRingVoice(int voice, bool halve, int64_t settleMs) {
    // Starts voice muted and moves its play cursor to the ring voice's position (halved when halve
    // is set). It does nothing when either voice has no buffer.
    Voices& vs = e_.voices();
    EnginePlatform& p = e_.platform();
    VoiceRecord& r = vs.voice(voice);
    VoiceRecord& ring = vs.voice(kRingVoice);
    if (!r.buffer || !ring.buffer) return;
    {
        EngineLockGuard s(e_.lock(LockId::Sound));
        // Muted first, so that the start and the cursor jumps below are silent.
        r.buffer->setVolume(kSilentVolume);
    }
    vs.startVoice(voice);
    const uint32_t size = r.buffer->size();
    if (size == 0) return;
    auto ringCursor = [&] {
        uint32_t play = 0, write = 0;
        ring.buffer->getCurrentPosition(&play, &write);
        return halve ? play / 2 : play;
    };
    {
        EngineLockGuard s(e_.lock(LockId::Sound));
        // First placement; the 6 ms sleep then lets both voices run before the offset between them
        // is measured.
        r.buffer->setCurrentPosition(ringCursor() % size);
        p.sleepMs(6);
        const uint32_t target = ringCursor();
        uint32_t own = 0, write = 0;
        r.buffer->getCurrentPosition(&own, &write);
        // How far this voice's cursor is from the ring's at one moment, wrapped into 0..size.
        // Example with size 8000: own 100 and target 7990 give d = -7890 + 8000 = 110.
        int64_t d = int64_t(own) - int64_t(target);
        if (d < 0) d += size;
        // Places the cursor d ahead of the ring's latest position, keeping the measured offset.
        r.buffer->setCurrentPosition(uint32_t((int64_t(ringCursor()) + d) % size));
        p.sleepMs(settleMs);
        // The voice's own volume comes back only after settleMs, once the cursor has settled.
        r.buffer->setVolume(r.volume);
    }
}

// Restarts the player voice from the loaded file, or renders the file when renderMark_ is set. It
// does nothing while exporting or in record-only mode.
void Player::startVoice() {
    Voices& vs = e_.voices();
    if (e_.renderer().exporting() || vs.recordOnly()) return;
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    const bool stretch = stretch_.load(std::memory_order_acquire) == 1;
    const int32_t ringBytes = barFrames() & ~1;
    // The mark is consumed here, so one reload renders once; the voice stays stopped and the sound
    // goes to recordName_.
    if (renderMark_.exchange(false, std::memory_order_acq_rel)) {
        vs.stopVoice(kPlayerVoice);
        prime(ringBytes / 2);
        renderToFile();
        return;
    }
    vs.closeFile(kPlayerVoice);
    vs.stopVoice(kPlayerVoice);
    vs.start(kPlayerVoice);
    VoiceRecord& r = vs.voice(kPlayerVoice);
    // A voice that could not start is left as it is.
    if (!r.active) return;
    // Stretched output is made at 44100; the grain shifter's output plays at the ring voice's
    // rate.
    r.frequency = stretch ? 44100 : vs.voice(kRingVoice).frequency;
    r.kind = kKindPlayer;
    r.file.reset();
    r.loopLength = 0;
    r.srcBase = e_.buffers().playerOut.get();
    r.srcLength = int32_t(fileLength_);
    r.writePos = 0;
    r.ended = false;
    // The first fill is the smaller of the voice buffer less kVoiceGap and one output ring, kept
    // even.
    const int32_t first = std::min(r.bufferSize - kVoiceGap, ringBytes) & ~1;
    prime(first / 2);
    feed(first, 0);
    vs.prepareVoice(e_.buffers().playerOut.get(), first, loop_.load(std::memory_order_acquire), kPlayerVoice);
    // Locked to the ring only when the ring voice is active and looping is on; otherwise the voice
    // starts on its own.
    if (vs.voice(kRingVoice).active && loop_.load(std::memory_order_acquire) != 0)
        lockToRingVoice(kPlayerVoice, true, 12);
    else
        vs.startVoice(kPlayerVoice);
}

// Resets every read state to the start of the sound: the grain shifter is primed with count
// samples, the stretch stream is rewound, and the pass and read positions go to 0. It ends by
// remapping the effect pad.
void Player::prime(int32_t count) {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    shifter_.setParams(computeGrainParams(pitch_.load(std::memory_order_acquire), stretch_.load() == 1));
    PrimeGrainShifter(shifter_, reinterpret_cast<const int16_t*>(file_.data),
                      reinterpret_cast<int16_t*>(e_.buffers().playerGrain.get()), int32_t(fileLength_ / 2), count);
    const int32_t samples = file_.data ? int32_t(fileLength_ / 2) : 0;
    if (!stretchAnalysed_) {
        // Until the analysis (made off the lock) is there, plain blocks keep the sound going.
        stretchTable_ = stretch::blockTable(samples);
    }
    stretchStream_.setSource(reinterpret_cast<const int16_t*>(file_.data), samples, stretchTable_.data(),
                             int32_t(stretchTable_.size()));
    stretchStream_.rewind();
    passMade_ = 0;
    readPos_ = 0;
    runMapping();
}

// Builds the analysed stretch table for the loaded sound. The slow analysis runs without the lock
// on a copy of the samples. It does nothing in matrix mode, when no file is loaded, when the sound
// is shorter than one sample, or when the table is already analysed.
void Player::ensureStretchTable() {
    std::vector<int16_t> samples;
    uint64_t generation = 0;
    {
        EngineLockGuard g(e_.lock(LockId::VoiceStream));
        if (!loaded() || !file_.data || fileLength_ < 2 || stretchAnalysed_) return;
        if (mode_.load(std::memory_order_acquire) == kMatrixPlayerMode) return;
        // Remembered so that the result can be checked against a file loaded during the analysis.
        generation = fileGeneration_;
        const auto* src = reinterpret_cast<const int16_t*>(file_.data);
        try {
            samples.assign(src, src + fileLength_ / 2);
        } catch (const std::bad_alloc&) {
            // Out of memory for the copy: the plain block table stays.
            return;
        }
    }
    stretch::StretchAnalysis a;
    try {
        a = stretch::analyseForStretch(samples.data(), int32_t(samples.size()));
    } catch (const std::bad_alloc&) {
        e_.platform().debugLog("stretch analysis left out: no memory");
        return;
    }
    if (!a.analysed) return;
    // Stored with the table; load keeps the analysis when it reloads a file with the same print.
    const uint64_t print = contentPrint(reinterpret_cast<const uint8_t*>(samples.data()), int64_t(samples.size()) * 2);
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    // A file loaded meanwhile keeps its own (later) analysis.
    if (generation != fileGeneration_ || stretchAnalysed_) return;
    stretchTable_ = std::move(a.table);
    stretchAnalysed_ = true;
    stretchPrint_ = print;
    // The stream switches to the analysed table at once, without a rewind.
    stretchStream_.setSource(reinterpret_cast<const int16_t*>(file_.data), int32_t(fileLength_ / 2),
                             stretchTable_.data(), int32_t(stretchTable_.size()));
}

// Hashes the byte count and content into 64 bits: 8-byte words are folded in with a multiply and
// xor-shift, then the remaining bytes one at a time. Null data gives the seed alone.
uint64_t Player::contentPrint(const uint8_t* data, int64_t bytes) {
    uint64_t h = 0xcbf29ce484222325ull ^ uint64_t(bytes);
    if (!data) return h;
    int64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

// Time-stretches n samples into out at factor pitch/16384. A pitch of 0 or less gives silence, and
// so does a failed pull.
void Player::stretchInto(int16_t* out, int32_t n, bool loop) {
    const int32_t pitch = pitch_.load(std::memory_order_acquire);
    if (pitch <= 0) {
        std::fill(out, out + n, int16_t(0));
        return;
    }
    stretchStream_.setFactor(float(pitch) / 16384.0f);
    if (!loop) {
        if (stretchStream_.pull(out, n, false) < 0) std::fill(out, out + n, int16_t(0));
        return;
    }
    while (n > 0) {
        // One pass is the stretched sound's length in samples. Example: with pass 1000 and
        // passMade_ 990, a request of 20 takes 10, rewinds and then takes 10 from the start.
        const int64_t pass = std::max<int64_t>(soundLength(true) / 2, 1);
        if (passMade_ >= pass) {
            stretchStream_.rewind();
            passMade_ = 0;
        }
        const int32_t take = int32_t(std::min<int64_t>(n, pass - passMade_));
        if (stretchStream_.pull(out, take, false) < 0) std::fill(out, out + take, int16_t(0));
        for (int32_t i = 0; i < take; ++i) {
            const int64_t left = pass - (passMade_ + i);
            // The last kPassFade samples of each pass fade to zero: left=32 keeps 31/32, left=1
            // gives 0.
            if (left <= kPassFade) out[i] = int16_t(int32_t(out[i]) * int32_t(left - 1) / kPassFade);
        }
        out += take;
        n -= take;
        passMade_ += take;
    }
}

// The file holds the whole sound, stretched in the stretch mode: as long as the source scaled
// by the pitch factor, to the sample. (Cutting it to whole output rings lost the end of a sound
// stretched to a slower tempo.)
bool Player::renderToFile() {
    // Renders the whole sound to recordName_ in ring-sized blocks, each made by feed at ring
    // offset 0. It returns false when the sound's data would not fit a 32-bit WAV size, or when
    // any write fails.
    const int32_t ring = barFrames() & ~1;
    // Even, and at least one sample, so a header is never written for empty data.
    const int64_t data = std::max<int64_t>(soundLength(stretch_.load(std::memory_order_acquire) == 1) & ~int64_t(1), 2);
    if (data > int64_t(UINT32_MAX) - 44) return false;
    std::vector<int16_t> block(size_t(ring / 2));
    const auto* out = reinterpret_cast<const int16_t*>(e_.buffers().playerOut.get());
    // The grain shifter's sound is doubled; the time-stretched sound keeps its source's level
    // (the period synthesis copies the samples as they are, and doubled they would clip).
    const int32_t gain = stretch_.load(std::memory_order_acquire) == 1 ? 1 : 2;
    // The file is written through atomicReplace, so a failed render leaves any earlier file in
    // place.
    const bool ok = sys::atomicReplace(recordName_, [&](sys::FileHandle h) {
        const auto header = makeWavHeader44(uint32_t(data), kMonoOutput);
        if (sys::fileWrite(h, header.data(), header.size()) != int64_t(header.size())) return false;
        // Example with data 20000 and ring 8820: the blocks are 8820, 8820 and 2360 bytes, and
        // only the last is faded.
        for (int64_t done = 0; done < data; done += ring) {
            feed(ring, 0);
            const int64_t bytes = std::min<int64_t>(ring, data - done);
            const size_t n = size_t(bytes / 2);
            for (size_t i = 0; i < n; ++i) block[i] = clamp16(int32_t(out[i]) * gain);
            if (done + bytes == data)
                for (int32_t j = 0; j < kRenderFade && size_t(j) < n; ++j) {
                    // The fade covers the last 32 samples of the final block (all of it when
                    // shorter), and its final sample becomes 0.
                    int16_t& s = block[n - std::min(n, size_t(kRenderFade)) + size_t(j)];
                    s = int16_t(int32_t(s) * (kRenderFade - 1 - j) / kRenderFade);
                }
            if (sys::fileWrite(h, block.data(), size_t(bytes)) != bytes) return false;
        }
        return true;
    });
    if (!ok) e_.platform().debugLog("render to file failed: " + recordName_);
    return ok;
}

// ---------------------------------------------------------------- file

void Player::closeFile() {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    unloadLocked();
}

// Caller holds the VoiceStream lock. Only a live mapping is unmapped; afterwards the player reads
// as not loaded, with length and position 0.
void Player::unloadLocked() {
    if (file_.id != 0) sys::unmap(file_);
    file_ = sys::Mapping{};
    fileLength_ = 0;
    readPos_ = 0;
    loaded_.store(false, std::memory_order_release);
}

// Maps the player temp file read-write. In matrix mode the mapped length is the matrix bars times
// a bar's bytes, whatever the file's size. A length of 0 maps nothing but still succeeds; the kept
// length is rounded down to even.
bool Player::openPlayerFile(const std::string& path) {
    const auto size = sys::fileSizeOf(path);
    if (!size) return false;
    int64_t length = int64_t(*size);
    if (mode_.load(std::memory_order_acquire) == kMatrixPlayerMode)
        length = int64_t(std::max(e_.param(kMatrixBarsParam), 0)) * e_.sizes().noteLengths[kBarMonoBytes];
    if (length > 0) {
        file_ = sys::mapReadWrite(path, uint64_t(length), false);
        if (file_.id == 0) return false;
    }
    fileLength_ = length & ~int64_t(1);
    readPos_ = 0;
    return true;
}

// Returns 0 on success and 1 when conversion or mapping fails; with no locks, or when not
// initialised, it returns 0 without doing anything. kReloadPrepared skips the conversion and
// reopens the temp file as it is.
int32_t Player::load(std::string_view fileName, int32_t mode, int32_t hFile, int32_t offset, int32_t length) {
    if (!e_.locksExist()) return 0;
    if (!e_.initialised()) return 0;
    e_.voices().stopVoice(kPlayerVoice);
    closeFile();
    const std::string temp = playerTempName();
    if (mode != kReloadPrepared) {
        const std::string src(fileName);
        if (wavToTemp(src.c_str(), temp.c_str(), 0, hFile, offset, length, 0) != 0) return 1;
    }
    {
        EngineLockGuard g(e_.lock(LockId::VoiceStream));
        if (!openPlayerFile(temp)) return 1;
        // A reload of the same content keeps its analysed stretch table; any other content calls
        // fileChanged.
        if (!stretchAnalysed_ || contentPrint(file_.data, fileLength_) != stretchPrint_) fileChanged();
        const size_t cells = size_t(barFrames() / 2);
        // The chain is rebuilt only when the bar length has changed; otherwise it is only reset.
        if (chain_.echoLine.size() != cells) chain_ = EffectChainState(cells);
        chain_.reset();
        // prime(0) resets positions and the stretch stream without running the shifter over
        // samples.
        prime(0);
        if (e_.buffers().playerGrain) std::memset(e_.buffers().playerGrain.get(), 0, size_t(barFrames()));
        if (e_.buffers().playerOut) std::memset(e_.buffers().playerOut.get(), 0, size_t(barFrames()));
        loaded_.store(true, std::memory_order_release);
    }
    if (stretch_.load(std::memory_order_acquire) == 1) ensureStretchTable();
    const int32_t k = konvert_.load(std::memory_order_acquire);
    // Konvert modes 3 and 4 only prepare the file; every other mode starts playback.
    if (k != 3 && k != 4) startVoice();
    return 0;
}

// Stops the player voice and unloads the file, leaving matrix mode. It returns 1, or 0 when the
// locks do not exist.
int32_t Player::stop() {
    if (!e_.locksExist()) return 0;
    // The voice goes first; the refill that reads the mapping takes the same lock.
    e_.voices().stopVoice(kPlayerVoice);
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    unloadLocked();
    mode_.store(0, std::memory_order_release);
    return 1;
}

int32_t Player::getTime() {
    if (!e_.initialised() || !e_.renderer().ringOutputStarted()) return 0;
    // Half the ring voice's position; 0 until the ring output has started.
    return e_.voices().voicePosition(kRingVoice) / 2;
}

// ---------------------------------------------------------------- words

bool Player::validRecordName(std::string_view w) const {
    // A record name needs a drive letter, a colon and a backslash, 4 to kMaxRecordName characters,
    // a drive that exists, no ".." part, no trailing slash and an existing folder.
    if (w.empty() || w.size() > kMaxRecordName || w.size() < 4) return false;
    const char letter = w[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) || w[1] != ':' || w[2] != '\\')
        return false;
    if (sys::driveType(letter) == sys::DriveType::Unknown || sys::driveType(letter) == sys::DriveType::NoRootDir)
        return false;
    size_t at = 3;
    // Split at both slash kinds. Example: "C:\a\..\b.wav" is refused at its ".." part.
    while (at <= w.size()) {
        size_t end = w.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = w.size();
        const std::string_view part = w.substr(at, end - at);
        if (part == "..") return false;
        at = end + 1;
    }
    if (w.back() == '\\' || w.back() == '/') return false;
    return sys::folderExists(sys::folderOf(w));
}

intptr_t Player::unknownWord(std::string_view word) {
    if (!validRecordName(word)) {
        // The logged word is cut to 64 characters.
        e_.platform().debugLog("REffekt: unknown word ignored: " + std::string(word.substr(0, 64)));
        return 0;
    }
    recordName_ = std::string(word);
    // With voice recording off, a record name means "render the prepared sound to this file".
    if (recordVoice_.load(std::memory_order_acquire) == 0) {
        // Reloading the prepared file with the mark set renders it instead of playing it.
        renderMark_.store(true, std::memory_order_release);
        stop();
        load("", kReloadPrepared, 0, 0, 0);
        // Cleared again in case startVoice did not consume it (konvert mode 3 or 4, exporting or
        // record-only).
        renderMark_.store(false, std::memory_order_release);
        e_.voices().stopVoice(kPlayerVoice);
        return 1;
    }
    armRecording();
    return 1;
}

// Opens recordName_ for appendVoiceRecording, truncating any existing file and closing one still
// open.
void Player::armRecording() {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    if (recordFile_ != 0) sys::fileClose(recordFile_);
    recordFile_ = 0;
    recordBytes_.store(0, std::memory_order_release);
    renderMark_.store(false, std::memory_order_release);
    const sys::FileHandle h = sys::fileOpen(recordName_, sys::kWrite, sys::kShareRead, sys::Disposition::CreateAlways);
    if (h == 0) {
        // A recording without a file would append nothing: disarm it.
        recordVoice_.store(0, std::memory_order_release);
        e_.platform().debugLog("voice recording file not created: " + recordName_);
        return;
    }
    // Mode 1 records raw samples; any other mode gets a header with a zero size, which
    // finishRecording patches.
    if (recordVoice_.load(std::memory_order_acquire) != 1) {
        const auto header = makeWavHeader44(0, kMonoOutput);
        sys::fileWrite(h, header.data(), header.size());
    }
    recordFile_ = h;
}

// Closes the voice recording and disarms it; with recording not armed it does nothing.
void Player::finishRecording() {
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    const int32_t voice = recordVoice_.load(std::memory_order_acquire);
    if (voice <= 0) return;
    if (recordFile_ != 0) {
        if (voice != 1) {
            const int64_t bar = e_.sizes().noteLengths[kBarMonoBytes];
            // Rounded down to whole bars. Example with a 17640-byte bar: 40000 recorded bytes keep
            // 35280.
            const int64_t data = recordBytes_.load(std::memory_order_acquire) / bar * bar;
            // The file is cut right after the header and the kept bars before the header gets its
            // final size.
            sys::fileSeek(recordFile_, data + 44, sys::SeekFrom::Begin);
            sys::fileSetEnd(recordFile_);
            const auto header = makeWavHeader44(uint32_t(data), kMonoOutput);
            sys::fileWriteAt(recordFile_, 0, header.data(), header.size());
        }
        sys::fileClose(recordFile_);
    }
    recordFile_ = 0;
    recordVoice_.store(0, std::memory_order_release);
}

// Enters matrix mode and, when a file is loaded, remaps the temp file at the matrix length. It
// always returns 1.
int32_t Player::matrixMode() {
    mode_.store(kMatrixPlayerMode, std::memory_order_release);
    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    const int64_t want = int64_t(std::max(e_.param(kMatrixBarsParam), 0)) * e_.sizes().noteLengths[kBarMonoBytes];
    // Mode is already stored; an unloaded player, a zero length or an unchanged length leaves the
    // mapping alone.
    if (!loaded() || want <= 0 || want == fileLength_) return 1;
    const std::string temp = playerTempName();
    if (file_.id != 0) sys::unmap(file_);
    sys::Mapping grown = sys::mapReadWrite(temp, uint64_t(want), false);
    if (grown.id == 0) {
        // Keep the old length: map the file as it was.
        e_.platform().debugLog("matrix length not applied: the player file does not grow");
        file_ = fileLength_ > 0 ? sys::mapReadWrite(temp, uint64_t(fileLength_), false) : sys::Mapping{};
        // When even the old length cannot be mapped, the player holds no sound.
        if (file_.id == 0) fileLength_ = 0;
        return 1;
    }
    file_ = grown;
    fileLength_ = want;
    fileChanged();
    VoiceRecord& r = e_.voices().voice(kPlayerVoice);
    // A running player voice reads up to the new length.
    if (r.kind == kKindPlayer) r.srcLength = int32_t(want);
    return 1;
}

// Renders the step matrix from the sample in temp file 19 into the player file, or into a fresh
// mapping two stereo bars long. With v > 0 only steps from v-1 on are written, up to the first
// step from v on that holds a note; v = 0 writes them all. It always returns 1.
int32_t Player::playMatrix(int32_t v) {
    const std::string srcName = e_.tempName(19);
    sys::Mapping src = mapSampleFile(srcName);
    if (src.id == 0) return 1;
    const auto* s = reinterpret_cast<const int16_t*>(src.data);
    const int64_t srcLen = int64_t(src.size / 2);

    EngineLockGuard g(e_.lock(LockId::VoiceStream));
    // The content changes, so the stretch analysis of the old content is dropped.
    fileChanged();
    sys::Mapping own;
    uint8_t* dst = nullptr;
    int64_t dstBytes = 0;
    if (loaded() && file_.id != 0) {
        dst = file_.data;
        dstBytes = fileLength_;
    } else {
        own = sys::mapReadWrite(playerTempName(), uint64_t(e_.sizes().noteLengths[kBarStereoBytes]) * 2, true);
        if (own.id == 0) {
            sys::unmap(src);
            return 1;
        }
        dst = own.data;
        dstBytes = int64_t(own.size);
    }
    const int32_t step = e_.sizes().noteLengths[kSixteenthFrames];
    const int64_t fitting = dstBytes / (int64_t(step) * 2);
    // At most 16 steps per matrix bar, and no more than fit the target.
    const int64_t steps = std::min<int64_t>(int64_t(std::max(e_.param(kMatrixBarsParam), 0)) * 16, fitting);
    const bool gate = e_.param(kMatrixGateParam) > 0;
    // A note of step i: 1..25, only within the note range of the table.
    auto note = [&](int64_t i) -> int32_t {
        if (i < 0 || i >= 64) return 0;
        const int32_t n = e_.param(kMatrixNoteParam + int(i));
        return (n >= 1 && n <= kPitchStepCount) ? n : 0;
    };
    // Steps before the first note are silent.
    int64_t pos = srcLen;  // the end: silence
    int32_t rate = 16384, phase = 0;
    auto* out = reinterpret_cast<int16_t*>(dst);
    for (int64_t i = 0; i < steps; ++i) {
        int16_t* o = out + i * step;
        // Skipped steps keep whatever the target held.
        if (v > 0 && i < v - 1) continue;
        if (v > 0 && i >= v && note(i) > 0) break;
        if (note(i) > 0) {
            pos = 0;
            rate = e_.pitchTable()[size_t(note(i) - 1)];
        }
        // A step fades at its end when the next step starts a note; with the gate on, every step
        // fades.
        int32_t fade = note(i + 1) > 0 ? kMatrixFade : 0;
        if (gate) fade = kMatrixFade;
        // Gate: the sample sounds only in the step where its note starts, and the steps after it
        // are silent.
        if (gate && pos > 0) pos = srcLen;
        if (pos >= srcLen) {
            std::fill(o, o + step, int16_t(0));
            continue;
        }
        int32_t k = 0;
        for (; k < step && pos < srcLen; ++k) {
            // 14-bit phase between s[pos] and s[pos+1]. Example with rate 24576: pos advances by 1
            // at the second sample, by 2 at the third, and so on.
            phase &= 16383;
            const int32_t s0 = s[pos];
            const int32_t s1 = pos + 1 < srcLen ? s[pos + 1] : 0;
            o[k] = int16_t((s1 * phase + s0 * (16383 - phase)) >> 14);
            phase += rate;
            pos += phase >> 14;
        }
        std::fill(o + k, o + step, int16_t(0));
        if (fade == kMatrixFade)
            for (int32_t j = 1; j < kMatrixFade; ++j) o[step - j] = int16_t((int32_t(o[step - j]) * j) >> 6);
    }
    if (own.id != 0) sys::unmap(own);
    sys::unmap(src);
    return 1;
}

// ---------------------------------------------------------------- conversion

int32_t Player::wavToTemp(const char* srcName, const char* dstName, int32_t pad, int32_t hFile, int32_t offset,
                          int32_t length, int32_t fade) {
    // Returns 0 on success, 1 on a failed read or write. It also returns 0 without doing anything
    // when not initialised or when no source is given.
    if (!e_.initialised() || !srcName || (srcName[0] == 0 && hFile == 0) || !dstName) return 0;
    // Konvert mode 4 writes a 44-byte WAV header before the samples; the other modes write bare
    // samples.
    const int32_t h = konvert_.load(std::memory_order_acquire) == 4 ? 44 : 0;

    std::vector<uint8_t> image;
    if (hFile >= 1) {
        const auto id = seams_.handleIdentity ? seams_.handleIdentity(hFile) : std::nullopt;
        // A repeated read of the same file slice (same identity, offset and length) reuses the
        // bytes copied last time.
        if (id && lastCopy_ && lastCopy_->id == *id && lastCopy_->offset == offset && lastCopy_->length == length) {
            image = lastCopy_->bytes;
        } else {
            if (length <= 0 || offset < 0) return 1;
            image.resize(size_t(length));
            if (e_.platform().readAt(hFile, uint64_t(offset), image.data(), image.size()) != int64_t(length)) {
                lastCopy_.reset();
                return 1;
            }
            if (id) lastCopy_ = ContainerCopy{*id, offset, length, image};
            else lastCopy_.reset();
        }
    } else {
        uint64_t size = 0;
        // Without a handle the whole named file is read.
        auto whole = e_.platform().readFileHead(srcName, SIZE_MAX, &size);
        if (!whole) return 1;
        image = std::move(*whole);
    }

    const int32_t outBytes = waveLengthFromHead(image, int64_t(image.size()));
    // Output bytes: half the wave length, rounded down to even. Example: 1000 gives 500 bytes, 250
    // samples.
    int64_t target = std::max(outBytes, 0) / 2 & ~int64_t(1);
    std::vector<int16_t> mono;
    const SampleFileInfo info = sampleFileOpen(image);
    if (info.kind == SampleKind::Zul) mono = zulDecodeFile(image);
    else if (info.kind == SampleKind::Wav) mono = wavAs44100Mono(info, image);
    // A sound that decodes short, or of another kind, is padded with silence to the target.
    mono.resize(size_t(target / 2), 0);
    // Pad mode: the drum machine renders the pad's file from the decoded samples.
    if (pad >= 1) return e_.drums().renderPadFile(std::move(mono), pad, fade, h);

    if (target >= 1 && fade >= 1) {
        fadeOutTail(mono);
        const int64_t sixteenth = e_.sizes().noteLengths[kSixteenthFrames];
        // Rounds a faded sound up to whole sixteenths, at most 16. Example with 5512-frame
        // sixteenths and target 20000: 2 sixteenths, padded to 11024 samples, giving target 22048.
        const int64_t sixteenths = std::min<int64_t>(target / (2 * sixteenth) + 1, 16);
        if (sixteenths * sixteenth > int64_t(mono.size())) mono.resize(size_t(sixteenths * sixteenth), 0);
        target = int64_t(mono.size()) * 2;
    }

    const bool ok = sys::atomicReplace(dstName, [&](sys::FileHandle f) {
        // No header is written for an empty sound.
        if (target > 0 && h == 44) {
            const auto header = makeWavHeader44(uint32_t(target), kMonoOutput);
            if (sys::fileWrite(f, header.data(), header.size()) != 44) return false;
        }
        return target == 0 || sys::fileWrite(f, mono.data(), size_t(target)) == target;
    });
    if (!ok) {
        e_.platform().debugLog("Fehler 20");
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- small services

int32_t Player::setCursor(int32_t restore) {
    // Restore 0 shows the starting cursor once and saves the one it replaced; any other value
    // gives that back once. Repeated calls change nothing. It always returns 1.
    if (restore == 0) {
        if (!cursorShown_) {
            previousCursor_ = e_.platform().showStartingCursor();
            cursorShown_ = true;
        }
    } else if (cursorShown_) {
        e_.platform().setCursor(previousCursor_);
        cursorShown_ = false;
    }
    return 1;
}

int32_t Player::memoryNote(std::string_view label) {
    // An unreadable memory status logs zeros.
    const sys::MemoryStatus m = sys::memoryStatus().value_or(sys::MemoryStatus{});
    char line[512];
    // The label is cut to 200 characters so that the line fits its buffer.
    std::snprintf(line, sizeof line, "%.200s ML:%ld TP:%ld AP:%ld TPa:%ld APa:%ld TV:%ld AV:%ld",
                  std::string(label).c_str(), long(m.loadPercent), long(m.totalPhysical), long(m.availablePhysical),
                  long(m.totalPageFile), long(m.availablePageFile), long(m.totalVirtual), long(m.availableVirtual));
    sys::appendFixedLog("memo.txt", line);
    return 1;
}

}  // namespace yx::engine
