// The skinned form, label and buttons as controls of the component model. The form owns a
// window and draws everything on it: its skin's named parts, the attached label's text and
// the attached buttons' faces, with hover and pressed looks; a click on a face raises the
// attached button's Click. Members by dispatch id:
//
//   SkinForm:   1 SkinPath (put loads the skin; a skin that cannot load leaves Loaded false),
//               2 Loaded, 7 Skin (the named parts, fetched by name), 13 MenuSkin,
//               stock KeyDown event.
//   SkinParts:  1 GetSkinObject(name) (Nothing for an unknown name).
//   SkinObject: 1 Text, 2 Left, 3 Top, 4 Width, 5 Height, 6 FontColor, 7 Redraw().
//   SkinMenu:   1 FillColor, 2 TextColor, 3 HighlightColor, 4 HighlightTextColor,
//               5 BorderColor, 6 FontName, 7 FontSize, 8 FontBold.
//   SkinButton: 3 ApplySkin(form, face part), -517 Text, Click event (-600).
//   SkinLabel:  3 ApplySkin(form), -517 Text, 10 Left, 11 Top, 12 Width, 13 Height,
//               -513 ForeColor, 14 FontName, 15 FontSize.
//
// Changes to parts draw at the part's Redraw, the label's Text and the form's size.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/activeskin/skin.h"
#include "platform/com/control.h"
#include "platform/com/dispatch.h"

namespace yx::activeskin {

inline constexpr com::DispId kDispIdText = -517;

class SkinButton;
class SkinLabel;

class SkinForm : public com::Dispatchable<SkinForm, com::Control> {
  public:
    static void describe(com::ClassBuilder<SkinForm>& c);
    SkinForm();
    ~SkinForm() override;

    std::string skinPath() const { return path_; }
    void setSkinPath(const std::string& windowsPath);
    com::VBool loaded() const { return skin_.has_value(); }
    com::Ref<com::Object> skinParts();
    com::Ref<com::Object> menuSkin();

    // Used by the parts, buttons and label of this form.
    SkinPart* part(std::string_view name) { return skin_ ? skin_->part(name) : nullptr; }
    const MenuLook* menuLook() const { return skin_ ? &skin_->menu : nullptr; }
    void attachButton(SkinButton* b) { buttons_.push_back(b); }
    void detachButton(SkinButton* b);
    void attachLabel(SkinLabel* l) { label_ = l; }
    void detachLabel(SkinLabel* l) {
        if (label_ == l) label_ = nullptr;
    }
    // Draws the whole form into its window.
    void redraw();
    // The picture it last drew (for tests).
    const gdi::SurfacePtr& picture() const { return picture_; }

  protected:
    void onSize(int32_t width, int32_t height) override;
    void onMouseMove(int buttons, int shift, int32_t x, int32_t y) override;
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override;
    void onMouseUp(int button, int shift, int32_t x, int32_t y) override;

  private:
    // The title strip and the client follow the form's size.
    void layoutFrame();
    SkinButton* buttonAt(int32_t x, int32_t y) const;

    std::string path_;
    std::optional<Skin> skin_;
    std::vector<SkinButton*> buttons_;
    SkinLabel* label_ = nullptr;
    SkinButton* hot_ = nullptr;
    SkinButton* held_ = nullptr;
    gdi::SurfacePtr picture_;
};

// One named part of a form's skin.
class SkinObject : public com::Dispatchable<SkinObject> {
  public:
    static void describe(com::ClassBuilder<SkinObject>& c);
    SkinObject(com::Ref<SkinForm> form, std::string name) : form_(std::move(form)), name_(std::move(name)) {}

    std::string text() { return p() ? p()->text : std::string(); }
    void setText(const std::string& t) { if (p()) p()->text = t; }
    int32_t left() { return p() ? p()->left : 0; }
    void setLeft(int32_t v) { if (p()) p()->left = v; }
    int32_t top() { return p() ? p()->top : 0; }
    void setTop(int32_t v) { if (p()) p()->top = v; }
    int32_t width() { return p() ? p()->width : 0; }
    void setWidth(int32_t v) { if (p()) p()->width = std::max(0, v); }
    int32_t height() { return p() ? p()->height : 0; }
    void setHeight(int32_t v) { if (p()) p()->height = std::max(0, v); }
    int32_t fontColor() { return p() ? static_cast<int32_t>(p()->fontColor) : 0; }
    void setFontColor(int32_t c) { if (p()) p()->fontColor = static_cast<gdi::ColorRef>(c) & 0xFFFFFF; }
    void redraw() { form_->redraw(); }

  private:
    SkinPart* p() { return form_->part(name_); }
    com::Ref<SkinForm> form_;
    std::string name_;
};

// The form's named parts.
class SkinParts : public com::Dispatchable<SkinParts> {
  public:
    static void describe(com::ClassBuilder<SkinParts>& c);
    explicit SkinParts(com::Ref<SkinForm> form) : form_(std::move(form)) {}
    com::Ref<com::Object> getSkinObject(const std::string& name);

  private:
    com::Ref<SkinForm> form_;
};

// The form's menu colours and font, for the menu skinner.
class SkinMenu : public com::Dispatchable<SkinMenu> {
  public:
    static void describe(com::ClassBuilder<SkinMenu>& c);
    explicit SkinMenu(const MenuLook& m) : m_(m) {}
    int32_t fill() { return static_cast<int32_t>(m_.fill); }
    int32_t text() { return static_cast<int32_t>(m_.text); }
    int32_t highlight() { return static_cast<int32_t>(m_.highlight); }
    int32_t highlightText() { return static_cast<int32_t>(m_.highlightText); }
    int32_t border() { return static_cast<int32_t>(m_.border); }
    std::string fontName() { return m_.fontFace; }
    double fontSize() { return m_.fontPoints; }
    com::VBool fontBold() { return m_.bold; }

  private:
    MenuLook m_;
};

class SkinButton : public com::Dispatchable<SkinButton> {
  public:
    static void describe(com::ClassBuilder<SkinButton>& c);
    ~SkinButton() override;
    // Binds the button to the form and to the face part it is drawn as.
    void applySkin(com::Ref<com::Object> form, const std::string& face);
    const std::string& face() const { return face_; }
    std::string caption_;
    void click();

  private:
    com::Ref<SkinForm> form_;
    std::string face_;
};

class SkinLabel : public com::Dispatchable<SkinLabel> {
  public:
    static void describe(com::ClassBuilder<SkinLabel>& c);
    ~SkinLabel() override;
    void applySkin(com::Ref<com::Object> form);
    std::string text() { return text_; }
    void setText(const std::string& t);
    // Draws the label's text into dc (word-wrapped, centred) at its rectangle.
    void paint(gdi::HDC dc) const;

    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t foreColor_ = 0xFFFFFF;
    std::string fontName_ = "Arial";
    double fontSize_ = 9;

  private:
    com::Ref<SkinForm> form_;
    std::string text_;
};

}  // namespace yx::activeskin
