// The text seam of the composition root: the language texts and slots (ui_text) and the
// program's message box (ui_msgbox). The second pass gives the page engine's element table
// its "H_" help texts and the dialog library its "DLG" texts; both are made before the texts.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/msgbox/yx_box.h"
#include "app/ui/start/start_context.h"
#include "app/ui/text/language_texts.h"

namespace yx::app {

class TextBinding : public ui::TextServices {
  public:
    TextBinding(ui::StartContext& k, ui::text::ElementNames& elements, ui::text::DialogTexts& dialogs);

    void readR2Inf(const std::string& pfad, bool keepExisting) override;
    void readTexts(const std::string& pfad, int pass) override;
    std::string textSlot(int slot) override { return table_.Slot(slot); }
    void setTextSlot(int slot, const std::string& text) override { table_.setSlot(slot, text); }
    std::string text(const std::string& key) override { return table_.Text(key); }
    std::optional<double> slotNumber(const std::string& key) override { return table_.slotNumber(key); }
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override;
    int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at,
                  int* child = nullptr) override;

    ui::text::TextTabelle& table() { return table_; }

  private:
    // The box takes the program folder and edition as the start-up fixed them.
    ui::msgbox::MessageBoxes& boxes();
    ui::msgbox::BoxEnvironment boxEnvironment();

    ui::StartContext& k_;
    ui::text::TextTabelle table_;
    ui::msgbox::MessageBoxes boxes_;
    ui::text::ElementNames& elements_;
    ui::text::DialogTexts& dialogs_;
};

std::unique_ptr<TextBinding> textBinding(ui::StartContext& k, ui::text::ElementNames& elements,
                                         ui::text::DialogTexts& dialogs);

}  // namespace yx::app
