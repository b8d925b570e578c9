// Screenshots in the page: the browser paints the PNG and offers it as a download named after
// the file asked for. Its pixels are the screen's colours, not its colour numbers, since the
// browser writes only full-colour PNG files.
#include "platform/run/screenshot.h"

#include <filesystem>

#include "platform/web/web_page.h"

bool WriteScreenshot(const std::string& path, const ScreenView& view) {
    if (view.pixels == nullptr) {
        return false;
    }
    PageOfferPicture(view, std::filesystem::path(path).filename().c_str());
    return true;
}
