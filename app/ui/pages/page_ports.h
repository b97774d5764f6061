// What the page tables need of their neighbours: the program's message box, the engine's
// picture loader and the tooltip box. The composition root binds them; tests use fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>


namespace yx::ui::pages {

// The program's message box (MeldungsBox): prompt, buttons code, title; the answer.
class MessageBoxPort {
  public:
    virtual ~MessageBoxPort() = default;
    virtual int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) = 0;
    // The title of the program's own notices (the page tables' boxes pass none of their own).
    virtual std::string programTitle() const = 0;
};

// What a picture load gives back; hdc 0 when the picture did not load.
struct LoadedPicture {
    int32_t hdc = 0;
    int32_t width = 0;
    int32_t height = 0;
    intptr_t bits = 0;
    intptr_t colors = 0;
};

// The engine's picture loader (ALoad / AClose).
class PictureLoaderPort {
  public:
    virtual ~PictureLoaderPort() = default;
    virtual LoadedPicture ALoad(const std::string& path) = 0;
    virtual void AClose(int32_t hdc) = 0;
};

// For a program built without the engine: no picture loads (device context 0).
class NoPictureLoader : public PictureLoaderPort {
  public:
    LoadedPicture ALoad(const std::string&) override { return {}; }
    void AClose(int32_t) override {}
};

// The tooltip box's font. Until the drawing side binds it, each call is a logged no-op.
class TooltipFontSeam {
  public:
    virtual ~TooltipFontSeam() = default;

    // The face, and the size when the font table gives one (2 or more).
    virtual void setTooltipFont(const std::string& face, std::optional<int16_t> size) = 0;
};

}  // namespace yx::ui::pages
