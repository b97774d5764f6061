/*
 * Applies booster-page changes to the output stage and mirrors them into the mix settings.
 * BoostEinstellen takes an element number as text, or "EQ", and works out whether it names a
 * slider, a switch or a preset. It sends the matching booster calls to stage_, stores the new
 * value under its key, and for sliders and presets turns the owning switch on if it was off.
 * BoostEQSetzen restores the ten equaliser bands from their stored keys, held as hundredths of a
 * gain, and moves the page's band controls only while the page is shown.
 */
#include "app/playback/output_stage_settings.h"

#include <string>

#include "app/core/element_ids.h"
#include "app/core/endstufe_dispatch.h"
#include "platform/kit/number_text.h"

namespace yx::playback {

namespace D = core::endstufe;

namespace {

// The onr's number when the whole text is one, else 0.
int32_t elementOf(std::string_view onr) {
    double v = 0;
    if (!readNumber(onr, v)) return 0;
    return nearest(v);
}

}  // namespace

void OutputStageSettings::switchOn(int32_t onr, std::string_view key) {
    // Acts only on state 0: a switch that is already on keeps its state and its stored key.
    if (n_.elementState(onr) != 0) return;
    stores_.SetMixParameter(key, "1");
    // The element is set to state 2, and its key is stored as "1" just before.
    n_.setElement(onr, 2);
}

void OutputStageSettings::setBand(int32_t band, double gain) {
    stage_.SetEqualizerGain(band, gain);
    n_.setEqBand(band, gain);
    // Gains are stored in hundredths: a gain of 1.5 is stored as "150".
    stores_.SetMixParameter("BoostEQ_" + std::to_string(band), std::to_string(nearest(gain * 100)));
}

void OutputStageSettings::BoostEinstellen(std::string_view onr) {
    if (onr == "EQ") {
        double u = 0;
        // A missing or unreadable BOOU selects the first own preset. A readable value other than
        // 1, such as "2", selects the second.
        const bool one = readNumber(stores_.GetMixParameter("BOOU"), u) ? u == 1 : true;
        const std::string U = one ? "BOOU1" : "BOOU2";
        // The page's current bands are copied into the chosen own preset's keys and into the live
        // BoostEQ keys. The equaliser is then enabled and its switch turned on.
        for (int32_t i = 0; i < 10; ++i) {
            const double g = n_.eqBand(i);
            stage_.SetEqualizerGain(i, g);
            stores_.SetMixParameter(U + "_" + std::to_string(i), std::to_string(nearest(g * 100)));
            stores_.SetMixParameter("BoostEQ_" + std::to_string(i), std::to_string(nearest(g * 100)));
        }
        stage_.booster(D::EnableEqualizer, 1);
        switchOn(core::elementNumber(core::Element::OutputEqSwitch), "BoostEQ");
        return;
    }
    const int32_t e = elementOf(onr);
    struct Slider {
        int32_t onr;
        D::Dispatch call;
        const char* key;
    };
    // Finds the slider whose element number equals e. The slider enables its effect, sends its
    // value, stores the raw state under its key and turns its switch on. All three compressor
    // sliders share the compressor switch.
    for (const Slider& s :
         {Slider{core::elementNumber(core::Element::OutputStereoWidth), D::SetStereoWide, "BoostStereoWide"},
          Slider{core::elementNumber(core::Element::OutputCompressorDrive), D::SetCompressorDrive,
                 "BoostCompressorDrive"},
          Slider{core::elementNumber(core::Element::OutputCompressorSpeed), D::SetCompressorSpeed,
                 "BoostCompressorSpeed"},
          Slider{core::elementNumber(core::Element::OutputCompressorGain), D::SetCompressorGain,
                 "BoostCompressorGain"}}) {
        if (e != s.onr) continue;
        const int32_t v = n_.elementState(e);
        const bool stereo = e == core::elementNumber(core::Element::OutputStereoWidth);
        stage_.booster(stereo ? D::EnableStereoWide : D::EnableCompressor, 1);
        stage_.booster(s.call, permille(v));
        stores_.SetMixParameter(s.key, std::to_string(v));
        if (stereo)
            switchOn(core::elementNumber(core::Element::OutputStereoSwitch), "BoostStereoLED");
        else
            switchOn(core::elementNumber(core::Element::OutputCompressorSwitch), "BoostCompressorLED");
        return;
    }
    // A stored slider value scaled to permille, sent only when it can be read.
    auto sendStored = [&](D::Dispatch call, const char* key) {
        double v = 0;
        // Stored values run from 0 to 32767 and the stage takes thousandths: 16384 becomes 500. An
        // unreadable key sends nothing, and the stage keeps its value.
        if (readNumber(stores_.GetMixParameter(key), v)) stage_.booster(call, nearest(v * 1000 / 32767));
    };
    switch (e) {
        case core::elementNumber(core::Element::OutputEqSwitch):
            // Only state 1 turns the equaliser on, and any other state turns it off. Before
            // enabling, each readable stored band is sent as a gain of its number divided by 100.
            // An unreadable band keeps its current gain on the stage.
            if (n_.elementState(e) == 1) {
                for (int32_t i = 0; i < 10; ++i) {
                    double n = 0;
                    if (readNumber(stores_.GetMixParameter("BoostEQ_" + std::to_string(i)), n))
                        stage_.SetEqualizerGain(i, n / 100);
                }
                stage_.booster(D::EnableEqualizer, 1);
                stores_.SetMixParameter("BoostEQ", "1");
            } else {
                stage_.booster(D::EnableEqualizer, 0);
                stores_.SetMixParameter("BoostEQ", "0");
            }
            return;
        case core::elementNumber(core::Element::OutputCompressorSwitch):
            // Switching on resends the stored speed, gain and drive before enabling the
            // compressor.
            if (n_.elementState(e) == 1) {
                sendStored(D::SetCompressorSpeed, "BoostCompressorSpeed");
                sendStored(D::SetCompressorGain, "BoostCompressorGain");
                sendStored(D::SetCompressorDrive, "BoostCompressorDrive");
                stage_.booster(D::EnableCompressor, 1);
                stores_.SetMixParameter("BoostCompressorLED", "1");
            } else {
                stage_.booster(D::EnableCompressor, 0);
                stores_.SetMixParameter("BoostCompressorLED", "0");
            }
            return;
        case core::elementNumber(core::Element::OutputStereoSwitch):
            // Switching on resends the stored width before enabling the widener.
            if (n_.elementState(e) == 1) {
                sendStored(D::SetStereoWide, "BoostStereoWide");
                stage_.booster(D::EnableStereoWide, 1);
                stores_.SetMixParameter("BoostStereoLED", "1");
            } else {
                stage_.booster(D::EnableStereoWide, 0);
                stores_.SetMixParameter("BoostStereoLED", "0");
            }
            return;
        case core::elementNumber(core::Element::OutputEqPresetFirst):
        case core::elementNumber(core::Element::OutputEqPresetFirst) + 1:
        case core::elementNumber(core::Element::OutputEqPresetLast): {
            // The three factory presets are numbered from 1 in the language text's key. For
            // example, the element after OutputEqPresetFirst reads "S_EQ2". Each band's gain then
            // comes from ListenWert on that text.
            const std::string t = n_.languageText(
                "S_EQ" + std::to_string(e - core::elementNumber(core::Element::OutputEqPresetFirst) + 1));
            for (int32_t i = 0; i < 10; ++i) setBand(i, ListenWert(t, i));
            stage_.booster(D::EnableEqualizer, 1);
            switchOn(core::elementNumber(core::Element::OutputEqSwitch), "BoostEQ");
            return;
        }
        case core::elementNumber(core::Element::OutputOwnPresetFirst):
        case core::elementNumber(core::Element::OutputOwnPresetLast): {
            // The first own preset is "1" and the last is "2". Storing the choice in BOOU makes a
            // later "EQ" change save into the same preset.
            const std::string u = e == core::elementNumber(core::Element::OutputOwnPresetFirst) ? "1" : "2";
            stores_.SetMixParameter("BOOU", u);
            int32_t n = 0;
            for (int32_t i = 0; i < 10; ++i) {
                double v = 0;
                // n carries over between bands. An unreadable band takes the previous band's
                // value, or 0 for band 0. For example, stored "120" followed by an unreadable
                // entry sets both bands to 1.2.
                if (readNumber(stores_.GetMixParameter("BOOU" + u + "_" + std::to_string(i)), v)) n = nearest(v);
                setBand(i, n / 100.0);
            }
            stage_.booster(D::EnableEqualizer, 1);
            switchOn(core::elementNumber(core::Element::OutputEqSwitch), "BoostEQ");
            return;
        }
        default:
            return;
    }
}

void OutputStageSettings::BoostEQSetzen() {
    // Whether the page shows is read once, before the bands are set.
    const bool shown = n_.pageShown(core::pageBitNumber(core::PageBit::OutputStage));
    double g = 0;
    for (int32_t i = 0; i < 10; ++i) {
        double n = 0;
        // As with own presets, an unreadable band repeats the previous band's gain, starting from
        // 0.
        if (readNumber(stores_.GetMixParameter("BoostEQ_" + std::to_string(i)), n)) g = n / 100;
        stage_.SetEqualizerGain(i, g);
        if (shown) n_.setEqBand(i, g);
    }
}

}  // namespace yx::playback
