/*
 * Keeps the language text table and the program's message boxes behind the text services. Text
 * files are read in two passes through a reader over the same table; the second pass also fills
 * the element names and dialog texts. Box calls go through boxes(), which refreshes the box
 * environment's program folder, edition and main window before each use.
 */
#include "app/main/text_binding.h"

#include "platform/com/classes.h"

namespace yx::app {

ui::msgbox::BoxEnvironment TextBinding::boxEnvironment() {
    ui::msgbox::BoxEnvironment env;
    env.texts = &table_;
    env.create = [](std::string_view progId, com::Ref<com::Object>& out) {
        return com::createObject(progId, out).isOk();
    };
    // The callbacks capture this and reach the main window only when they are called, so the
    // window may come into being after construction.
    env.systemBox = [this](const std::string& text, const std::string& title, uint32_t buttons) {
        return k_.mainWindow->systemMessage(text, title, buttons);
    };
    env.pointer = [this](bool busy) { k_.mainWindow->ptr(busy ? ui::Pointer::Hourglass : ui::Pointer::Normal); };
    return env;
}

TextBinding::TextBinding(ui::StartContext& k, ui::text::ElementNames& elements, ui::text::DialogTexts& dialogs)
    : k_(k), boxes_(boxEnvironment()), elements_(elements), dialogs_(dialogs) {}

void TextBinding::readR2Inf(const std::string& path, bool) {
    ui::text::LanguageFileReader(table_).readR2InfFile(path);
}

void TextBinding::readTexts(const std::string& path, int pass) {
    ui::text::LanguageFileReader reader(table_);
    // Any pass other than 1 (2, say) runs the second pass, which needs the first pass's table.
    if (pass == 1) {
        reader.firstPassFile(path);
        return;
    }
    reader.secondPassFile(path, {&elements_, &dialogs_, k_.svc->Mp3Verfuegbar != 0});
}

ui::msgbox::MessageBoxes& TextBinding::boxes() {
    // Set on every call so that each box sees the current values.
    ui::msgbox::BoxEnvironment& env = boxes_.environment();
    env.programFolder = k_.config.ProgrammPfad;
    env.kolbo = k_.config.ed.Kolbo();
    env.mainWindow = k_.mainWindow->handle();
    return boxes_;
}

int TextBinding::MeldungsBox(const std::string& prompt, int buttons, const std::string& title) {
    return boxes().MeldungsBox(prompt, buttons, title);
}

int TextBinding::MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
    return boxes().MakeMenue(owner, items, at, child);
}

std::unique_ptr<TextBinding> textBinding(ui::StartContext& k, ui::text::ElementNames& elements,
                                         ui::text::DialogTexts& dialogs) {
    return std::make_unique<TextBinding>(k, elements, dialogs);
}

}  // namespace yx::app
