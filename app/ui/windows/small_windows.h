// The small question and progress windows of the main program: the help window yxhelp,
// the rename dialog Msg and the progress window VBVerlauf.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/song/services/forms.h"
#include "app/ui/windows/dialog_frame.h"

namespace yx::ui::windows {

// ---- help ----

struct HelpEnvironment {
    std::string InstallWurzel;  // ends with "\"
    std::string HilfeDatei;     // the edition's help file name
    std::string ProgrammPfad;   // for the window icon
    std::function<bool(const std::string& path)> exists;
    // Opens a document with the desktop (the path service translates it).
    std::function<bool(const std::string& path)> open;
    std::function<void(const std::string& line)> log;
    // Tells the user in the program's message box (under the help window's caption).
    std::function<void(const std::string& text)> tell;
    bool* SchnellHilfe = nullptr;
    bool* BibliothekGeaendert = nullptr;
};

// A help file name with its extension replaced by ".html".
std::string htmlTwin(const std::string& path);
// The help document to open: the edition's help file, then "Pelmo.hlp", then "Yaxo.hlp",
// each as its ".html" twin when that exists, else itself; "" when none of them exists.
// Nothing else in the install root is ever opened.
std::string helpDocument(const HelpEnvironment& env);

class yxhelp {
  public:
    enum : int { kFragetext = 1, kWinhelp = 2, kOk = 3, kQuick = 4 };

    // Refuses an environment without exists, open, log or tell (kit::UnboundHook names it).
    yxhelp(const WindowTexts& texts, HelpEnvironment env);
    void load();
    void show();
    void winhelpClick();
    bool open() const { return frame_.open(); }
    gui::HWND hwnd() const { return frame_.hwnd(); }
    gui::HWND control(int id) const;

  private:
    void applyQuick();

    const WindowTexts& texts_;
    HelpEnvironment env_;
    DialogFrame frame_;
};

// ---- rename ----

class Msg {
  public:
    enum : int { kLabel1 = 1, kLabel3 = 2, kLabel2 = 3, kText1 = 4, kText2 = 5, kAbb = 6, kOk = 7, kLabel4 = 8 };

    using Ok = std::function<void(const std::string& text1, const std::string& text2)>;
    // msgok is called by ok with the two texts; an empty one is refused.
    Msg(const WindowTexts& texts, Ok msgok);
    // Selects the captions for renaming a scratch flow.
    bool FlowModus = false;

    void load(const std::string& text1, const std::string& text2, const std::string& label4 = {});
    void show(const std::string& text1, const std::string& text2, const std::string& label4 = {});
    void okClick();
    void abbClick() { frame_.close(); }
    bool open() const { return frame_.open(); }
    gui::HWND control(int id) const;

  private:
    const WindowTexts& texts_;
    Ok msgok_;
    DialogFrame frame_;
};

// ---- progress ----

class VBVerlauf {
  public:
    enum : int { kTitel = 1, kCancel = 2, kProzent = 3 };

    explicit VBVerlauf(const WindowTexts& texts);

    void Starten(const std::string& text);
    void SetProzent(double p);
    void Beenden() { frame_.close(); }
    // Serves the window modally after Starten: tick runs on the window's timer every
    // intervalMs until Beenden (from a tick) or Cancel closes it.
    void showModal(int32_t intervalMs, std::function<void()> tick);

    double awert = 0;
    bool CancelClick = false;
    bool FontEinmal = false;

    bool open() const { return frame_.open(); }
    gui::HWND hwnd() const { return frame_.hwnd(); }
    // The title the window shows (its caption and its bold label) and the shown percentage.
    std::string title() const;
    std::string percentText() const;
    // The fill shape Farbe and the frame Rahmen (pixels in the window).
    const song::Control& Farbe() const { return farbe_; }
    const song::Control& Rahmen() const { return rahmen_; }
    bool fillVisible() const { return fillVisible_; }
    int draws() const { return draws_; }
    int scalings() const { return scalings_; }

  private:
    void paint();

    const WindowTexts& texts_;
    // The tick of the modal run in progress.
    std::function<void()> modalTick_;
    DialogFrame frame_;
    song::Control form_, titel_, farbe_, rahmen_, cancel_, prozent_;
    bool fillVisible_ = false;
    int draws_ = 0, scalings_ = 0;
};

}  // namespace yx::ui::windows
