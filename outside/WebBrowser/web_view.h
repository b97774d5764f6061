// WebBrowser: the web view of the archive window. It never loads a page in-process:
// - a local file under its folder (the program folder by default) shows as plain text,
//   its markup stripped (script, style and title contents dropped; paragraph, heading, list-item
//   and line-break tags become line breaks; the common entities decoded);
// - an https address shows as itself, and a click opens it with the desktop's browser;
// - any other scheme or path is refused and logged; the view keeps what it showed.
// BeforeNavigate2(URL) comes before and NavigateComplete2(URL) after a page that is shown.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/control.h"

namespace yx::ctl {

inline constexpr const char* kWebViewProgId = "WebBrowser.WebView";
// Local pages larger than this are refused.
inline constexpr uint64_t kMaxPageBytes = 1u << 20;

// The text a page shows: markup stripped as above, lines joined with CR LF.
std::string pageText(std::string_view html);
// True for an https address the view may name and hand to the desktop's browser.
bool isSafeWebAddress(std::string_view url);

class WebView : public com::Dispatchable<WebView, com::Control> {
  public:
    static void describe(com::ClassBuilder<WebView>& c);
    WebView();
    std::string aboutText() const override { return "WebBrowser"; }

    // False when the address was refused.
    com::VBool SetURL(const std::string& url);
    void SetWidth(int32_t w);
    void SetHeigth(int32_t h);
    int32_t width() { return width_; }
    int32_t height() { return height_; }
    std::string text() { return text_; }
    std::string url() { return url_; }
    std::string folder() { return folder_; }
    void setFolder(const std::string& f);
    // What a click on the view does: an https address opens in the desktop's browser.
    void Click();

  protected:
    void onMouseDown(int button, int, int32_t, int32_t) override {
        if (button == 1) Click();
    }
    void onPaint() override;
    void onSize(int32_t, int32_t) override { onPaint(); }

  private:
    std::string folder_, url_, text_;
    bool web_ = false;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace yx::ctl
