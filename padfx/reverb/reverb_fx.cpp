/*
 * Wraps the reverb engine as a mono effect: both factories validate the constants before
 * constructing, and construction designs the default room and allocates the pre-delay rings.
 * process walks the input in kBlockSize chunks through early reflections, the send-fed late
 * network, optional output damping and a smoothed pre-delay, then mixes wet with dry and folds
 * both ears into out.
 */
#include "padfx/reverb/reverb_fx.h"

#include <algorithm>
#include <cmath>

#include "padfx/chain.h"
#include "platform/kit/denormals.h"

namespace yx::padfx {

namespace {

// Limits to 0..1; a value that is not a number becomes 0.
float unit(double v) {
    // The negated test sends NaN to 0 along with every value at or below 0.
    if (!(v > 0.0)) return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float>(v);
}

}  // namespace

std::unique_ptr<cReverbFx> cReverbFx::create(const std::string& nativePath) {
    pattern::ReadResult r = pattern::readFile(nativePath);  // read and validated
    if (!r.constants) return nullptr;
    return std::unique_ptr<cReverbFx>(new cReverbFx(std::move(*r.constants)));
}

std::unique_ptr<cReverbFx> cReverbFx::create(pattern::Constants constants) {
    if (!pattern::validate(constants).empty()) return nullptr;
    return std::unique_ptr<cReverbFx>(new cReverbFx(std::move(constants)));
}

cReverbFx::cReverbFx(pattern::Constants constants) : reverb_(std::make_unique<cReverb>(std::move(constants))) {
    reverb_->design(settings_);
    reverb_->preRingL.assign(cReverb::kPreDelayRing, 0.0f);
    reverb_->preRingR.assign(cReverb::kPreDelayRing, 0.0f);
    reverb_->prePosition = 0;
    reverb_->outK2 = 1.0f;
}

// design replaces both blocks, so decay, damping and brightness are set again on the new ones.
// Preset 1 gives send 0.4, damping √0.65 ≈ 0.81 and brightness 1 (early and output left
// unsmoothed); preset 0's early brightness 0 zeroes the early reflections.
void cReverbFx::setColour(int32_t preset) {
    if (preset < 0 || preset > 4) return;
    const ReverbPreset& p = kReverbPresets[preset];
    settings_.room = p.room;
    reverb_->design(settings_);
    cDiffusion& late = reverb_->late();
    late.setDecay(unit(decay_));
    reverb_->send = unit(p.send * 0.001);
    late.setDamping(std::sqrt(unit(p.lateBrightness * 0.001)));
    const float early = unit(p.earlyBrightness * 0.001);
    reverb_->early().setBrightness(early * early);
    const float d = unit(p.outputBrightness * 0.001);
    reverb_->outK2 = d * d;
}

void cReverbFx::setTime(int32_t value) {
    // Value 1000 gives 1 and 500 gives 0.5^0.3 ≈ 0.81; a negative value makes pow return NaN,
    // which unit() turns into 0.
    decay_ = static_cast<float>(std::pow(value * 0.001, 0.3));
    reverb_->late().setDecay(unit(decay_));
}

void cReverbFx::setPreDelay(int32_t samples) { reverb_->preDelayTarget = std::clamp(samples, 0, 32767); }

void cReverbFx::setFxVolume(int32_t value) { wet_ = static_cast<float>(std::clamp(value, 0, 1000) * 0.002); }

void cReverbFx::reset() {
    reverb_->reset();
    // The output damping's states would otherwise carry the previous render's last late
    // samples into the next one, heard as a click at the pre-delay.
    reverb_->outStateL = reverb_->outStateR = 0.0f;
    // Starting the smoothed delay at its target avoids a glide from the previous delay at the
    // start of the next render.
    reverb_->preDelaySmoothed = static_cast<float>(reverb_->preDelayTarget);
}

void cReverbFx::process(const float* in, float* out, int32_t count) {
    const kit::FlushDenormals flush;
    cReverb& r = *reverb_;
    for (int32_t done = 0; done < count; done += kBlockSize) {
        const int32_t n = std::min(kBlockSize, count - done);
        const float* x = in + done;
        float* left = out + done;
        // The left ear is written straight into out, which is why in and out must differ; both
        // early inputs are the same mono block.
        r.early().process(x, x, left, right_, n, false);
        for (int32_t i = 0; i < n; ++i) late_[i] = (x[i] + x[i]) * r.send;
        r.late().process(late_, late_, lateRight_, n);
        if (r.outK2 < 1.0f) {
            const float k2 = r.outK2, keep = 1.0f - r.outK2;
            for (int32_t i = 0; i < n; ++i) {
                r.outStateL = k2 * late_[i] + keep * r.outStateL;
                late_[i] = r.outStateL;
                r.outStateR = k2 * lateRight_[i] + keep * r.outStateR;
                lateRight_[i] = r.outStateR;
            }
        } else if (n > 0) {
            // With damping off the states follow the last late samples, so turning damping on
            // later starts from the current level.
            r.outStateL = late_[n - 1];
            r.outStateR = lateRight_[n - 1];
        }
        for (int32_t i = 0; i < n; ++i) {
            left[i] += late_[i];
            right_[i] += lateRight_[i];
        }
        const float target = static_cast<float>(r.preDelayTarget);
        for (int32_t i = 0; i < n; ++i) {
            r.preRingL[r.prePosition] = left[i];
            r.preRingR[r.prePosition] = right_[i];
            // Each sample is written before it is read, so delay 0 returns it unchanged; the delay
            // closes 0.0002 of its gap to the target per sample, about 63% of a step after 5000
            // samples.
            const uint32_t d = static_cast<uint32_t>(static_cast<int32_t>(r.preDelaySmoothed));
            left[i] = r.preRingL[(r.prePosition - d) & cReverb::kPreDelayMask];
            right_[i] = r.preRingR[(r.prePosition - d) & cReverb::kPreDelayMask];
            r.prePosition = (r.prePosition + 1) & cReverb::kPreDelayMask;
            r.preDelaySmoothed = target * 0.0002f + r.preDelaySmoothed * 0.9998f;
        }
        // Each ear is wet x wet_ plus dry, then the two are averaged into out: wet_ 1, dry 1 and
        // ears 0.2 and 0.4 give 1.3.
        for (int32_t i = 0; i < n; ++i) {
            const float l = left[i] * wet_ + x[i];
            const float rr = right_[i] * wet_ + x[i];
            left[i] = (l + rr) * 0.5f;
        }
    }
}

}  // namespace yx::padfx
