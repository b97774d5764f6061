/*
 * Decides what the web view shows for an address. An https address is shown as its own text and
 * handed to the desktop on a click. A file inside the view's folder is read and reduced to plain
 * text by pageText. Anything else is refused and logged. SetURL runs the checks and reads the
 * file, then raises BeforeNavigate2, stores url_, text_ and web_, repaints and raises
 * NavigateComplete2. A refused address changes no state and raises no event. onPaint draws text_
 * on white into a surface that the site presents, and describe binds the members to the shared
 * dispatch ids.
 */
#include "outside/WebBrowser/web_view.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "outside/WebBrowser/web_view_dispatch.h"
#include "platform/com/component.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace yx::ctl {

namespace {

constexpr com::DispId kBeforeNavigate2 = web_view::BeforeNavigate2,
                      kNavigateComplete2 = web_view::NavigateComplete2;

bool startsWith(std::string_view s, std::string_view prefix) {
    return kit::equalText(kit::left(s, static_cast<long>(prefix.size())), prefix);
}

// A Windows path under folder, with no step out of it.
bool insideFolder(std::string_view path, std::string_view folder) {
    // With folder "c:\Yaxo\Yaxo\", the path "c:\Yaxo\Yaxo\..\..\secret.htm" leaves rest
    // "..\..\secret.htm" and fails on "..". The folder itself leaves rest empty and fails too. '/'
    // and ':' are refused in every part because only backslashes are split on.
    if (folder.empty() || !startsWith(path, folder)) return false;
    const std::string rest(path.substr(folder.size()));
    for (const std::string& part : kit::split(rest, "\\"))
        if (part == ".." || part.find('/') != std::string::npos || part.find(':') != std::string::npos) return false;
    return !rest.empty();
}

// The tag's name, lower case, without "/" and attributes.
std::string tagName(std::string_view tag) {
    // Leading slashes and spaces are skipped and the name ends at the first non-alphanumeric
    // character: "/SCRIPT" gives "script", "h1 class=x" gives "h1", and "!--" gives "".
    size_t i = 0;
    while (i < tag.size() && (tag[i] == '/' || tag[i] == ' ')) ++i;
    size_t j = i;
    while (j < tag.size() && std::isalnum(static_cast<unsigned char>(tag[j]))) ++j;
    return kit::lcase(tag.substr(i, j - i));
}

// Called with html[i] == '&'. An unknown entity emits the '&' alone and advances one, so "&copy;"
// passes through unchanged.
void decodeEntity(std::string_view html, size_t& i, std::string& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#39;", '\''}};
    for (const auto& [name, c] : kEntities)
        if (html.substr(i, name.size()) == name) {
            out += c;
            i += name.size();
            return;
        }
    out += html[i++];
}

}  // namespace

std::string pageText(std::string_view html) {
    std::string out;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const size_t end = html.find('>', i);
            // An unterminated tag ends the text: "<p>unterminated <b" gives "unterminated".
            if (end == std::string_view::npos) break;
            const std::string_view tag = html.substr(i + 1, end - i - 1);
            const std::string name = tagName(tag);
            i = end + 1;
            // A page's title names its window, not its text.
            if ((name == "script" || name == "style" || name == "title") && !tag.starts_with("/")) {
                const std::string close = "</" + name;
                // inStr is used 1-based here: the search starts at 0-based i, and 0 means the
                // close was not found, which drops everything after the opening tag.
                const long at = kit::inStr(static_cast<long>(i) + 1, html, close, kit::Compare::Text);
                if (at == 0) break;
                // Resumes after the '>' of the closing tag, so markup inside the body, such as
                // "'x<p>'", is never parsed.
                const size_t closeEnd = html.find('>', static_cast<size_t>(at - 1));
                i = closeEnd == std::string_view::npos ? html.size() : closeEnd + 1;
                continue;
            }
            // Closing tags give the same name, so "</p>" breaks a line too; the out.back() check
            // keeps breaks single.
            if (name == "p" || name == "br" || name == "h1" || name == "h2" || name == "h3" || name == "li" ||
                name == "div")
                if (!out.empty() && out.back() != '\n') out += "\n";
            continue;
        }
        if (c == '&') {
            decodeEntity(html, i, out);
            continue;
        }
        // Runs of spaces, tabs and line ends become one space, with none at the start or after a
        // break: "a\r\n  b" gives "a b".
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    // Lines trimmed, empty ones dropped, joined with CR LF.
    std::string text;
    for (const std::string& line : kit::split(out, "\n")) {
        const std::string_view t = kit::trim(line);
        if (t.empty()) continue;
        if (!text.empty()) text += "\r\n";
        text += t;
    }
    return text;
}

bool isSafeWebAddress(std::string_view url) {
    if (!startsWith(url, "https://") || url.size() <= 8) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>') return false;
    return true;
}

void WebView::describe(com::ClassBuilder<WebView>& c) {
    using T = WebView;
    namespace D = web_view;
    c.names("_DWebView", "_DWebViewEvents");
    com::addStockProperties(c);
    c.method<&T::SetURL>(D::SetURL, "SetURL", {"strURL"});
    c.method<&T::SetWidth>(D::SetWidth, "SetWidth", {"width"});
    c.method<&T::SetHeigth>(D::SetHeigth, "SetHeigth", {"height"});
    c.getter<&T::width>(D::Width, "Width");
    c.setter<&T::SetWidth>(D::Width, "Width");
    c.getter<&T::height>(D::Height, "Height");
    c.setter<&T::SetHeigth>(D::Height, "Height");
    c.getter<&T::text>(D::Text, "Text");
    c.getter<&T::url>(D::LocationURL, "LocationURL");
    c.getter<&T::folder>(D::Folder, "Folder");
    c.setter<&T::setFolder>(D::Folder, "Folder");
    c.method<&T::Click>(D::Click, "Click");
    c.event(kBeforeNavigate2, "BeforeNavigate2", {{"URL", com::VarType::Bstr}});
    c.event(kNavigateComplete2, "NavigateComplete2", {{"URL", com::VarType::Bstr}});
}

WebView::WebView() : folder_(sys::programFolder()) {}

void WebView::setFolder(const std::string& f) {
    // The trailing backslash makes insideFolder's prefix test match whole folder names: "c:\Yaxo"
    // alone would also prefix "c:\Yaxo2\x".
    folder_ = sys::withTrailingBackslash(f);
}

void WebView::SetWidth(int32_t w) {
    // A negative width becomes 0; the position is kept from the current bounds.
    width_ = std::max(0, w);
    setBounds({bounds().x, bounds().y, width_, height_});
}

void WebView::SetHeigth(int32_t h) {
    height_ = std::max(0, h);
    setBounds({bounds().x, bounds().y, width_, height_});
}

com::VBool WebView::SetURL(const std::string& url) {
    const bool web = isSafeWebAddress(url);
    const bool local = !web && insideFolder(url, folder_);
    if (!web && !local) {
        sys::debugLog("WebBrowser: refused \"" + url + "\"");
        return com::VBool{false};
    }
    std::string text;
    if (local) {
        // The size is checked before reading, so a page over kMaxPageBytes (1 MiB) is never read.
        // A missing file has no size and is refused.
        const std::optional<uint64_t> size = sys::fileSizeOf(url);
        std::optional<std::vector<uint8_t>> bytes;
        if (size && *size <= kMaxPageBytes) bytes = sys::readWholeFile(url);
        if (!bytes) {
            sys::debugLog("WebBrowser: cannot show \"" + url + "\"");
            return com::VBool{false};
        }
        text = pageText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } else {
        text = url;
    }
    com::Ref<com::Object> self(this);  // a handler may release the view
    // The BeforeNavigate2 handler still sees the previous url_ and text_; the new ones are stored
    // only after it returns.
    raise(kBeforeNavigate2, url);
    url_ = url;
    text_ = std::move(text);
    web_ = web;
    onPaint();
    raise(kNavigateComplete2, url);
    return com::VBool{true};
}

void WebView::Click() {
    // Does nothing for a local page, since web_ is false.
    if (web_ && !sys::openWithDesktop(url_)) sys::debugLog("WebBrowser: the desktop did not open \"" + url_ + "\"");
}

void WebView::onPaint() {
    // Painting waits until the control is sited and has a window; SetURL before that only stores
    // the text.
    if (!site() || !window()) return;
    const int32_t w = std::max(1, bounds().width), h = std::max(1, bounds().height);
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    gdi::HDC dc = gdi::createSurfaceDC(picture);
    gdi::HBRUSH brush = gdi::createSolidBrush(0xFFFFFF);
    gdi::fillRect(dc, {0, 0, w, h}, brush);
    gdi::deleteObject(brush);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    // The text is inset 4 pixels on each side and wrapped at word breaks.
    gdi::Rect r{4, 4, w - 4, h - 4};
    gdi::drawText(dc, text_, r, gdi::DT_WORDBREAK);
    gdi::deleteDC(dc);
    site()->present(window(), *picture, 0, 0);
}

}  // namespace yx::ctl

// Registers the class under kWebViewProgId so hosts can create it by that name.
YX_COM_CLASS(yx::ctl::WebView, {.progId = yx::ctl::kWebViewProgId,
                                .name = "WebView",
                                .description = "WebBrowser web view",
                                .typeLibName = "WebBrowser"});
