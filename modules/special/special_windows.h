// The windows of the special elements that the module itself provides: the equaliser view
// Yx_EQ with the Equilizer module, the text field Yx_TextFeld and the sample list Yx_List
// with the List module, and the name display they share.
//
// One SpecialWindows serves one scene module through its value parts: it makes the windows
// for the scene paint (one equaliser view and one list per module, one text field per
// element), answers the equaliser and list questions that the value parts (the skin store's
// scene hooks) pass on, drives the list from a scroller's drag, and carries out the command
// rows SetEQPreset, eqsliderchange, GetEQPersistenz and FillList. Everything runs on
// the host's user-interface thread. Member names that are interfaces or name a rule
// (AddEntry, ScrollList, SetListEntryActive, SetzeEQWerte, MeldungGesperrt) keep them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/scenes/scene_module.h"
#include "modules/scenes/value_parts.h"
#include "modules/voices/robot_voice.h"
#include "platform/com/control.h"

namespace yx::special {

using gui::HWND;
using kit::Long;
using scenes::SceneModule;
using scenes::SceneWindow;
using scenes::hexColour;

class SpecialWindows;

// The one name display of the module, bound by the special window set up last with a
// `related` value. Nothing clears `present`.
struct NameDisplay {
    bool present = false;
    Long element = 0;  // 0 when `related` named no element: nothing is painted then
    std::string name, pictureName;
    Long picture = 0;
};

// A band value's text: value x 1000, rounded half to even, at least three digits.
std::string bandText(float value);

// ---- the equaliser ----

// The equaliser control as the view calls it (dispatch ids 1, 2, 4, 5 and the container's
// place and visibility).
class EqualiserCalls {
  public:
    virtual ~EqualiserCalls() = default;
    virtual void setBand(int16_t band, float value) = 0;
    virtual float band(int16_t band) = 0;
    virtual void setColors(int32_t back, int32_t fore, int32_t line1, int32_t line2) = 0;
    virtual void prepareColors() = 0;
    virtual void place(const com::Bounds& b, bool visible) = 0;
};
struct EqualiserEvents {
    std::function<void()> gotFocus, sliderChanged;
};
// Makes the control on a window; null when it cannot be created.
using EqualiserFactory = std::function<std::unique_ptr<EqualiserCalls>(HWND window, EqualiserEvents events)>;
// The real control "YX_EQUALIZERLib.Yx_equalizer", created by ProgID through a control host.
EqualiserFactory hostedEqualiser();

class EqualiserView : public scenes::SpecialWindow {
  public:
    explicit EqualiserView(SpecialWindows& owner) : owner_(owner) {}
    ~EqualiserView() override { close(); }
    void init(SceneWindow& window, HWND hwnd, const std::string& elementName) override;
    void Start() override;
    void close() override;
    HWND hwnd() const override { return window_; }

    EqualiserCalls* control() { return control_.get(); }
    const std::string& ElementName() const { return elementName_; }
    // The control's events and the window's mouse move (pixels of the window).
    void yxq_GotFocus();
    void yxq_SliderChanged();
    void mouseMoved(float x, float y);

  private:
    SpecialWindows& owner_;
    HWND SzenenHwnd = 0;
    std::string elementName_;
    HWND window_ = 0;
    std::unique_ptr<EqualiserCalls> control_;
};

// ---- the text field ----

class TextField : public scenes::SpecialWindow, public voices::TextFieldWindow {
  public:
    explicit TextField(SpecialWindows& owner) : owner_(owner) {}
    ~TextField() override { close(); }
    void init(SceneWindow& window, HWND hwnd, const std::string& elementName) override;
    void Start() override;
    void close() override;
    HWND hwnd() const override { return window_; }

    std::string text() const override;
    void setText(const std::string& text) override;
    std::string selectedText() const override;
    void takeFocus() override;

    HWND edit() const { return edit_; }
    Long fontSize() const { return fontSize_; }
    const std::string& fontName() const { return fontName_; }
    int32_t backColour() const { return back_; }
    int32_t foreColour() const { return fore_; }

  private:
    void ensureWindow();
    SpecialWindows& owner_;
    HWND SzenenHwnd = 0;
    std::string elementName_;
    HWND window_ = 0, edit_ = 0;
    Long fontSize_ = 0;
    std::string fontName_;
    int32_t back_ = 0xFFFFFF, fore_ = 0;
    gdi::HFONT font_ = 0;
};

// ---- the sample list ----

class SampleList : public scenes::SpecialWindow, public voices::ListWindow, public skin::SpecialControl {
  public:
    static constexpr std::size_t kMaxEntryBytes = 4096;
    static constexpr std::size_t kMaxEntries = 100000;

    explicit SampleList(SpecialWindows& owner) : owner_(owner) {}
    ~SampleList() override;
    void init(SceneWindow& window, HWND hwnd, const std::string& elementName) override;
    void Start() override;
    void close() override;
    HWND hwnd() const override { return window_; }

    void AddEntry(const std::string& text) override;
    void ScrollList(Long scrollerIndex);
    void Readliste(const std::string& pfad);
    void SetListEntryActive(Long& index) override;

    // voices::ListWindow
    Long listIndex() const override;
    void setListIndex(Long index) override;
    Long topIndex() const override;
    void setTopIndex(Long index) override;
    Long listCount() const override;
    std::string entry(Long row) const override;
    Long shownRows() const override { return Zeilen; }

    HWND listBox() const { return list_; }
    Long fontSize() const { return fontSize_; }
    const std::string& fontName() const { return fontName_; }
    // The window's events.
    void SampleList_Click();
    void SampleList_DblClick();
    void SampleList_MouseDown(int button, float x, float y);
    void mouseMoved(float x, float y);

    Long Zeilen = 0;
    Long AktuellerEintrag = 0;
    Long EintragMellow = 0, EintragAcid = 0, EintragBass = 0, EintragXtra = 0;
    bool MeldungGesperrt = false;

  private:
    void ensureWindow();
    // The remembered entry of the active category in HYPER, else AktuellerEintrag; null
    // in HYPER without an active category.
    Long* remembered();
    void remember(Long index);
    void select(Long index);  // then the selection handler, as the control would run it
    void scrollerStep();
    void sendCommand(const std::string& word, const std::string& value);

    SpecialWindows& owner_;
    HWND SzenenHwnd = 0;
    std::string elementName_;
    HWND window_ = 0, list_ = 0;
    Long fontSize_ = 0;
    std::string fontName_;
    gdi::HFONT font_ = 0;
};

// ---- the module's special windows ----

// The store calls the value parts, which pass the equaliser, special-control and sample-list
// questions on to these windows.
class SpecialWindows : public scenes::SpecialAnswers {
  public:
    // The windows of `scenes`, which are only kept here (the value parts built after these
    // windows ask them); `equaliser` makes the equaliser control (hostedEqualiser() in the
    // program).
    SpecialWindows(SceneModule& scenes, EqualiserFactory equaliser);
    ~SpecialWindows() override;
    SpecialWindows(const SpecialWindows&) = delete;
    SpecialWindows& operator=(const SpecialWindows&) = delete;

    // Registers the command rows on the scenes' context (once the context is built).
    void install();
    SceneModule& scenes() { return scenes_; }
    skin::SkinStore& store() { return scenes_.store(); }
    EqualiserView& equaliserView() { return *eq_; }
    SampleList& sampleList() { return *list_; }
    const EqualiserFactory& equaliserFactory() const { return equaliserFactory_; }
    // The window of an equaliser, sample list or text field element; null for other sub-types.
    std::shared_ptr<scenes::SpecialWindow> specialWindow(const std::string& subtyp);

    // ---- Equilizer ----
    void SetzeEQWerte(const std::string& values) override;
    std::string EQWerteZuString(Long index) override;
    void ZeigeEQWerte(const std::string& name);
    void MerkeEQPreset(const std::string& values);
    // ---- List ----
    void ScrolleListe(Long scrollerIndex) override;
    void FillList(const std::string& wert);
    // The text of the list's chosen entry; none when nothing is chosen.
    std::optional<std::string> chosenEntry() override;
    skin::SpecialControl* specialControl(Long specialindex) override;
    // ---- name display ----
    NameDisplay Namensanzeige;
    void bindNameDisplay(const std::string& related);
    void showName(const std::string& text);
    // ---- scene input record, as the special windows keep it ----
    void pointerMoved(const std::string& elementName, float x, float y);
    void inputNow();

  private:
    SceneModule& scenes_;
    EqualiserFactory equaliserFactory_;
    std::shared_ptr<EqualiserView> eq_;
    std::shared_ptr<SampleList> list_;
};

// The element record of a name; null when none.
skin::SkinElement* elementNamed(skin::SkinStore& store, const std::string& name);

}  // namespace yx::special
