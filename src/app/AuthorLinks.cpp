#include "app/AuthorLinks.h"

#include "support/DesktopServices.h"

namespace kelvamor {

bool OpenLink(const std::u16string& link) {
    // The desktop's opener picks the browser for "http:" and the mail program for "mailto:"
    // alike; both go the same way.
    return WideShellExecute(link);
}

bool OpenWebSite() {
    return OpenLink(AuthorWebSite);
}

bool SendMail() {
    return OpenLink(std::u16string(u"mailto:") + AuthorMail);
}

} // namespace kelvamor
