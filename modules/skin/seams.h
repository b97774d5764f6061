// What the skin store calls in the code around it: the host's event sink and the scene
// routines. The module library's context and value parts fill them; testing/ has recording
// ones and quiet ones for a store read on its own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/numbers.h"

namespace yx::skin {

using kit::Long;

// The automation class's report to its host (EventAuslösen): a command word and two values.
class HostEvents {
  public:
    virtual ~HostEvents() = default;
    virtual void raise(const std::string& befehl, const std::string& wert1, const std::string& wert2) = 0;
};

// A special control of a scene (the sample list), reached through an element's specialindex.
class SpecialControl {
  public:
    virtual ~SpecialControl() = default;
    virtual void SetListEntryActive(Long& entry) = 0;
};

// The scene routines the element completion and the persistence transfer call.
class SceneHooks {
  public:
    virtual ~SceneHooks() = default;
    // Sets a slider's or knob's pointer position from its value.
    virtual void SetzeReglerZeiger(Long index) = 0;
    // Fills the step matrix from its persistence string.
    virtual void MatrixAusString(const std::string& hyper) = 0;
    // Prepares the matrix display for the named matrix element.
    virtual void LeseMatrixGeometrie(const std::string& matrixElement) = 0;
    // Shows the step matrix's current view.
    virtual void ZeigeMatrixView() = 0;
    // The equaliser element's ten band values joined by "$%$".
    virtual std::string EQWerteZuString(Long index) = 0;
    // Applies stored band values: the values, "$%$" and the element's name.
    virtual void SetzeEQWerte(const std::string& values) = 0;
    // The special control of a scene by its number; null when there is none.
    virtual SpecialControl* specialControl(Long specialindex) = 0;
};

// The picture loader: decodes a BMP or JPEG file into 24-bit top-down rows and hands out a
// handle to free it with. A failure leaves every output 0.
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;
    virtual void LoadRGBBitmap(const std::string& file, Long& width, Long& height, Long& rowBytes,
                               std::intptr_t& pixel, std::intptr_t& handle) = 0;
    virtual void LoadRGBJPEG(const std::string& file, Long& width, Long& height, Long& rowBytes,
                             std::intptr_t& pixel, std::intptr_t& handle) = 0;
    virtual void CloseRGB(std::intptr_t handle) = 0;
};

// The program's picture loader: the linked outside library loadimage.
class LinkedPictureLoader final : public PictureLoader {
  public:
    void LoadRGBBitmap(const std::string& file, Long& width, Long& height, Long& rowBytes, std::intptr_t& pixel,
                       std::intptr_t& handle) override;
    void LoadRGBJPEG(const std::string& file, Long& width, Long& height, Long& rowBytes, std::intptr_t& pixel,
                     std::intptr_t& handle) override;
    void CloseRGB(std::intptr_t handle) override;
};

}  // namespace yx::skin
