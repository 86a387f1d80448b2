// Dates in the language's short form, by QtCore's locale data.
#include "support/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "support/FileTime.h"

namespace kelvamor {

namespace {

// The locale's short date, with two-digit years widened to four as Windows shows them.
QString shortDate(const QLocale& locale, const QDate& date) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return locale.toString(date, format);
}

} // namespace

bool FileTimeToDateText(std::uint32_t languageId, std::uint64_t fileTime, bool isLocal, std::u16string& text) {
    text.clear();
    QDate date;
    if (isLocal) {
        // A local time is a calendar day already; no time zone may move it.
        date = QDate(1601, 1, 1).addDays(static_cast<qint64>(fileTime / FileTimeTicksPerDay));
    } else {
        const qint64 milliseconds = static_cast<qint64>(fileTime / 10'000) - FileTimeUnixEpochSeconds * 1000;
        date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toLocalTime().date();
    }
    if (!date.isValid()) {
        return false;
    }
    const std::string name = LocaleNameForLanguageId(languageId);
    const QLocale locale = name.empty() ? QLocale() : QLocale(QString::fromLatin1(name.c_str()));
    const QString shown = shortDate(locale, date);
    text.assign(reinterpret_cast<const char16_t*>(shown.utf16()), static_cast<std::size_t>(shown.size()));
    return !text.empty();
}

} // namespace kelvamor
