#include "app/AuthorLinks.h"

#include "support/DesktopServices.h"
#include "support/WideStringList.h"

#include <QString>
#include <QUrl>

#include <array>
#include <string_view>

namespace kelvamor {

const char16_t* const AuthorWebSite = u"" KELVAMOR_HOMEPAGE_URL;
const char16_t* const AuthorMail = u"" KELVAMOR_AUTHOR_MAIL;

namespace {

// The host of a web address ("http://host/...") or of a mail address ("user@host").
QString HostOf(const QString& address) {
    if (address.contains(QStringLiteral("://")))
        return QUrl(address).host();
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}

} // namespace

bool IsReachableAddress(const std::u16string& address) {
    QString host = HostOf(QString::fromStdU16String(address).trimmed()).toLower();
    while (host.endsWith(u'.'))
        host.chop(1);
    // A public address has a domain of at least two labels.
    if (!host.contains(u'.'))
        return false;
    // Names reserved for documentation and tests, which never resolve to anybody's site.
    static constexpr std::array<const char*, 7> reserved{"example",     "invalid",     "test",       "localhost",
                                                         "example.com", "example.net", "example.org"};
    for (const char* name : reserved) {
        const QString suffix = QLatin1String(name);
        if (host == suffix || host.endsWith(u'.' + suffix))
            return false;
    }
    return true;
}

bool WebSiteKnown() {
    return IsReachableAddress(AuthorWebSite);
}

bool MailKnown() {
    return IsReachableAddress(AuthorMail);
}

void ShowAuthorLinks(TWideStringList& lines, const std::u16string& webSite, const std::u16string& mail) {
    const struct {
        std::u16string_view mark;
        std::u16string_view placeholder;
        const std::u16string& address;
    } links[] = {{u"{web}", u"{web-address}", webSite}, {u"{mail}", u"{mail-address}", mail}};
    for (int index = lines.GetCount() - 1; index >= 0; --index) {
        std::u16string line = lines.Get(index);
        for (const auto& link : links) {
            if (!line.starts_with(link.mark))
                continue;
            if (link.address.empty()) {
                lines.Delete(index);
                break;
            }
            line.erase(0, link.mark.size());
            for (std::size_t at = line.find(link.placeholder); at != std::u16string::npos;
                 at = line.find(link.placeholder, at + link.address.size()))
                line.replace(at, link.placeholder.size(), link.address);
            lines.Put(index, line);
            break;
        }
    }
}

void ShowAuthorLinks(TWideStringList& lines) {
    ShowAuthorLinks(lines, WebSiteKnown() ? std::u16string(AuthorWebSite) : std::u16string(),
                    MailKnown() ? std::u16string(AuthorMail) : std::u16string());
}

bool OpenLink(const std::u16string& link) {
    // The desktop's opener picks the browser for "http:" and the mail program for "mailto:"
    // alike; both go the same way.
    return WideShellExecute(link);
}

bool OpenWebSite() {
    return WebSiteKnown() && OpenLink(AuthorWebSite);
}

bool SendMail() {
    return MailKnown() && OpenLink(std::u16string(u"mailto:") + AuthorMail);
}

} // namespace kelvamor
