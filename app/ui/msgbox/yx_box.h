// The program's message box: MeldungsBox shows every message in the skinned window Yx_Box
// and returns the standard result codes; when the window cannot be loaded (the skinning
// controls are missing or the skin does not load) the system message box shows the same
// prompt, buttons and title. MakeMenue shows a popup menu in the box skin's colours.
//
// Yx_Box draws with the skinning controls: a skinned form on the box window, a skinned
// label for the text and four skinned buttons, reached by dispatch id. The box is modal on
// the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/text/language_texts.h"
#include "platform/com/object.h"
#include "platform/gui/gui.h"

namespace yx::ui::msgbox {

// What the box needs of the program.
struct BoxEnvironment {
    text::TextTabelle* texts = nullptr;  // captions, defaults and the default title
    std::string programFolder;           // ProgrammPfad: the skin "yxskn.skn" lies there
    bool kolbo = false;                  // the Kolbo edition shows the text in white
    // The three hooks below are required: a box refuses to be built without any of them.
    // Creates a skinning control by ProgID.
    std::function<bool(std::string_view progId, com::Ref<com::Object>& out)> create;
    // The system message box, asked when the skinned box cannot be built.
    std::function<int(const std::string& text, const std::string& titel, uint32_t buttons)> systemBox;
    // The pointer around a message. (The main window is a screen-sized popup from the start,
    // so a message has no need to maximise it.)
    std::function<void(bool busy)> pointer;
    gui::HWND mainWindow = 0;  // repainted when the box goes
    // The face the box measures its texts and captions with.
    std::string fontFace = "Arial";
    double fontPoints = 9;
};

// The window Yx_Box with its public procedures.
class YxBox {
  public:
    explicit YxBox(const BoxEnvironment& env);
    ~YxBox();
    YxBox(const YxBox&) = delete;
    YxBox& operator=(const YxBox&) = delete;

    // Loads the window: false when the skinning controls or the skin cannot be loaded.
    bool load();
    bool loaded() const;

    int MsgBox2(const std::string& prompt, int buttons, const std::string& titel);
    void SetButtons(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4);
    // Shows the box modally; the pressed button's number (0 when closed without one).
    int ZeigeMeldung(const std::string& text, const std::string& titel);
    void Machbuttons();
    int FindLaengster() const;
    // Hides the box and shows the menu in the skin's menu colours; the chosen index or -1.
    int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child = nullptr);

    // State, as the layout left it.
    std::array<std::string, 4> KnopfText;
    int KnopfAnzahl = 1;
    int32_t KnopfBreite = 0;
    int32_t Knopfzeile = 0;
    int Ergebnis = 0;

    gui::HWND window() const;
    int32_t boxWidth() const;
    int32_t boxHeight() const;
    // A named part's rectangle and text, and the label's, as the layout set them.
    struct Placed {
        int32_t left = 0, top = 0, width = 0, height = 0;
        std::string text;
    };
    Placed part(std::string_view name) const;
    Placed label() const;
    int32_t labelColour() const;
    // The box's last composed picture (its window and the skinned form).
    gdi::SurfacePtr frame() const;

  private:
    struct Inside;
    void TextLayout(const std::string& text);
    void TitelLayout(const std::string& titel);
    void resize(int32_t width);
    void press(int button);
    void onKey(int16_t key);
    void unload();

    const BoxEnvironment& env_;
    std::unique_ptr<Inside> i_;
};

// MeldungsBox and MakeMenue for the whole program: a new Yx_Box per message.
class MessageBoxes {
  public:
    // Refuses an environment without pointer (kit::UnboundHook names it).
    explicit MessageBoxes(BoxEnvironment env);
    // The buttons code, the help file and context as the system message box takes them;
    // the help arguments are accepted and ignored.
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel,
                    const std::string& helpfile = {}, int context = 0);
    int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child = nullptr);
    BoxEnvironment& environment() { return env_; }

  private:
    BoxEnvironment env_;
};

// The key-table defaults of the box's captions: "M_YES"/"M_NO" when "M_YES" is empty or
// missing, "M_CANCEL" when it is; a key present keeps its text.
void addCaptionDefaults(text::TextTabelle& texts);

}  // namespace yx::ui::msgbox
