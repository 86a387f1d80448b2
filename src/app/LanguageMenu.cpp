#include "app/LanguageMenu.h"

#include "app/MenuItems.h"
#include "graphics/ImageList.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/WideFiles.h"

#include <QImage>

namespace kelvamor {

namespace {

// A flag of the languages folder; null when it is missing or not a readable picture (the item is
// then listed without one, rather than the program failing over a damaged file).
QImage LoadFlag(const std::u16string& path) {
    QImage image;
    if (WideFileExists(path))
        image.load(QString::fromStdU16String(path));
    return image;
}

// The flag drawn at twice the size for large menus, beside the flag as "<name>@2x.<extension>";
// null where there is none.
QImage LoadFlag2x(const std::u16string& path) {
    const std::size_t dot = path.rfind(u'.');
    const std::size_t separator = path.find_last_of(u"/\\");
    const bool hasExtension = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    const std::u16string base = hasExtension ? path.substr(0, dot) : path;
    const std::u16string extension = hasExtension ? path.substr(dot) : std::u16string();
    return LoadFlag(base + u"@2x" + extension);
}

} // namespace

void TLanguageMenu::BuildLanguageMenu(const std::u16string& folder, TSubMenuItem* subMenu, TImageList* images) {
    TLanguageManager* manager = LanguageManager();
    if (!manager)
        return;
    if (images->Count() == 0 || subMenu->Count() == 0) {
        subMenu->Clear();
        images->Clear();
        subMenu->SetImages(images);
        for (int i = 0; i < manager->LanguageCount(); ++i) {
            const TLanguage& language = manager->LanguageAt(i);
            auto* item = new TMenuItem(subMenu);
            // Each item shows its own flag: a language without one shows none rather than the
            // flag of its neighbour. The list takes the size of the first flag; flags of
            // another size are fitted to it. The menu shows them at that size times the scale,
            // from the double-size drawing where there is one.
            const QImage flag = LoadFlag(folder + language.Flag);
            if (!flag.isNull() && images->Count() == 0)
                images->SetSize(flag.width(), flag.height());
            item->SetImageIndex(flag.isNull() ? -1 : images->Add(flag, LoadFlag2x(folder + language.Flag)));
            item->SetCaption(QString::fromStdU16String(language.Name));
            item->SetTag(-i);
            QObject::connect(item, &QAction::triggered, item, [item] { LanguageItemClick(item); });
            subMenu->Add(item);
        }
    }
    for (int i = 0; i < subMenu->Count(); ++i) {
        TMenuItem* item = subMenu->Item(i);
        item->SetDefault(-item->Tag() == manager->CurrentIndex());
    }
}

void TLanguageMenu::LanguageItemClick(QObject* sender) {
    const auto* item = qobject_cast<const TMenuItem*>(sender);
    if (item && LanguageManager())
        LanguageManager()->SelectLanguage(-item->Tag());
}

} // namespace kelvamor
