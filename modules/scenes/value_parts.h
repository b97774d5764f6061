// The value elements of the skinned scenes and the Hyper step matrix: sliders, turn knobs
// and level meters (sliders.cpp), scrollers (scrollers.cpp), the step matrix with its step
// display (step_matrix.cpp) and the preset files (preset_file.cpp).
//
// One ValueParts serves one SceneModule: it is the scenes' value steps, the skin store's
// scene hooks (the equaliser, special-control and sample-list questions go on to the
// special windows it is built with), and it carries out command rows and class members
// registered on the context's registry. Procedure
// and variable names keep the module's own names (ZieheRegler, HyperZellen,
// AktualisiereTaktleiste) so each rule can be traced. Everything runs on the host's
// user-interface thread.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "modules/scenes/scene_module.h"
#include "modules/skin/seams.h"
#include "platform/kit/number_text.h"
#include "platform/kit/random.h"
#include "platform/kit/status.h"

namespace yx::scenes {

using kit::Status;

// The language's conversion to a whole number: nearest, halves to even; none when the
// value is not finite or leaves the 32-bit range (the statement fails).
std::optional<Long> roundedValue(double v);

// What the special windows answer for the value parts: the equaliser element's bands, the
// special control of a scene, the sample list a scroller's drag drives and the text of the
// list's chosen entry (none when nothing is chosen, for the preset load).
class SpecialAnswers {
  public:
    virtual ~SpecialAnswers() = default;
    virtual std::string EQWerteZuString(Long index) = 0;
    virtual void SetzeEQWerte(const std::string& values) = 0;
    virtual skin::SpecialControl* specialControl(Long specialindex) = 0;
    virtual void ScrolleListe(Long scrollerIndex) = 0;
    virtual std::optional<std::string> chosenEntry() = 0;
};

class ValueParts : public ValueSteps, public skin::SceneHooks {
  public:
    // `ctx` and `scenes` are only kept here (the context is built after the parts, as its
    // store's scene hooks); `special` are the special windows built on the same scenes.
    ValueParts(ModuleContext& ctx, SceneModule& scenes, SpecialAnswers& special);
    ~ValueParts() override;
    ValueParts(const ValueParts&) = delete;
    ValueParts& operator=(const ValueParts&) = delete;

    // Registers the command rows and members (the parts are the store's scene hooks from the
    // context's start).
    void install();
    SpecialAnswers& special() { return special_; }
    SceneModule& scenes() { return scenes_; }
    // The level flicker's [0, 1) source is this sequence / 32768.
    void seedRandom(uint32_t seed) { random_.seed(seed); }

    // ---- sliders, knobs and level meters ----
    void SetzeReglerZeiger(Long index) override;
    void ZieheRegler(Long index) override;
    void SetzeReglerPhase(Long index, SkinBitmap& picture) override;
    void ZeigePegel(Long index, Long level);
    void AktualisiereRegler(const std::string& category, const std::string& persistString, Long index);
    bool AmAnschlag = false;

    // ---- scrollers ----
    void ZieheScroller(Long index) override;
    void ZeichneScroller(SceneWindow& window, Long index) override;
    void ZeichneScroller(Long index);
    Status VerstelleScroller(const std::string& name, Long step);
    Status SetzeScrollerWert(const std::string& name, Long percent);
    Status SetScrollerProzent(const std::string& name, Long permille);
    // Fails (leaving `permille`) for an unknown name or a head that fills the track.
    Status GetScrollerProzent(const std::string& name, Long& permille);
    Status VerstelleScrollerKopf(const std::string& name, Long step);

    // ---- step matrix ----
    using Cells = std::array<std::array<std::array<Long, 5>, 26>, 17>;  // (step, row, view)
    using Table = std::array<std::array<std::array<Long, 5>, 8>, 17>;   // (step, field, view)
    Cells HyperZellen{};
    Table HyperMatrix{};
    Long AktuelleAnsicht = 0;
    std::array<Long, 5> AnsichtAktiv{};
    Long Zeichenmodus = 0;
    Long LetzterSchritt = 0;
    Long AktuellerSchritt = 0;
    double Schrittdauer = 0;
    static constexpr double kSchrittdauer = 107.142857142857;

    void LoescheMatrix();
    void AktualisiereTaktleiste() override;
    void ZeigeMatrixView(Long view);
    void MatrixKlick(Long index) override;
    void MatrixZiehen(Long index) override;
    void ZeichneMatrixSchritt(Long step);
    void LeseMatrixAktiv() override;
    void LeseMatrixView() override;
    static void MatrixZuString(const Cells& cells, std::string& target);
    static void MatrixAusString(Cells& cells, const std::string& source);
    void LeseMatrixGeometrie(Table& table, const Cells& cells, const std::string& name);
    Long GetMatrixWert(Long pos);
    // The grid of an element in scene pixels (mL, mT, mW, mH) and its own left and top.
    struct Grid {
        Long mL = 0, mT = 0, mW = 0, mH = 0, L = 0, T = 0;
        double cw = 0, ch = 0;
    };
    std::optional<Grid> gridOf(const std::string& elementName) const;
    // The cell rectangle (x, y, w, h) of a column and row; none when a value fails.
    static std::optional<std::array<Long, 4>> cellRect(const Grid& g, Long column, Long row);
    // The commands of the step matrix.
    void StartTaktleiste();
    void StopTaktleiste();
    void SetViewMatrix(const std::string& value);
    void SetActiveMatrix(const std::string& value);
    void loadpreset();
    void StarteWave();

    // ---- preset files ----
    // False when nothing was written (a string the reader would cut, or the write failed).
    bool SpeicherePresetDatei(const std::string& path);
    // Sets the context's PresetWirdGeladen throughout, and its EQWirdGeladen while the
    // equaliser element is applied.
    void LadePresetDatei(const std::string& path);

    void clearMatrixRows() override;

    // ---- the skin store's scene hooks ----
    void MatrixAusString(const std::string& hyper) override {
        mirrorValid_ = false;
        MatrixAusString(HyperZellen, hyper);
    }
    void LeseMatrixGeometrie(const std::string& name) override { LeseMatrixGeometrie(HyperMatrix, HyperZellen, name); }
    void ZeigeMatrixView() override { ZeigeMatrixView(AktuelleAnsicht); }
    std::string EQWerteZuString(Long index) override { return special().EQWerteZuString(index); }
    void SetzeEQWerte(const std::string& values) override { special().SetzeEQWerte(values); }
    skin::SpecialControl* specialControl(Long i) override { return special().specialControl(i); }

  private:
    void registerRows();
    SkinElement* element(Long index);
    SkinElement* element(const std::string& name, Long* index = nullptr);
    SkinBitmap* picture(const std::string& name);
    Long pictureIndex(const std::string& name);
    bool isActive(const std::string& elementName);
    void command(const char* word, std::string value);
    void blitCell(const std::string& elementName, const char* state, Long step, Long view);
    void blitRect(const std::string& elementName, const char* state, const std::array<Long, 4>& r);
    void paint(const std::string& elementName);
    double random() { return random_.next() / 32768.0; }
    Status drawHeadEnd(Long index, bool rightOrBottom);
    Status placeHead(const std::string& name, Long amount, Long scale);

    ModuleContext& ctx_;
    SceneModule& scenes_;
    SpecialAnswers& special_;
    kit::RandSequence random_;
    // The "Hyper" string as the last drag tick left it, while the cells have changed only
    // through the drag since (false after any other change of the cells).
    std::string mirror_;
    bool mirrorValid_ = false;
    // The grid values last read and the four texts and unit they came from.
    struct GridMemo {
        bool valid = false;
        Long unit = 0;
        std::array<std::string, 4> text;
        std::array<Long, 4> value{};
    };
    mutable GridMemo gridMemo_;
};

}  // namespace yx::scenes
