#include "app/LanguageMenu.h"

#include "app/MenuItems.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/WideFiles.h"

#include <QImage>
#include <QPixmap>

namespace kelvamor {

namespace {

// A flag of the languages folder; null when it is missing or not a readable picture (the item is
// then listed without one). Flags are expected to share one size; one that differs is fitted to
// the size of the first.
QPixmap LoadFlag(const std::u16string& path, const TMenuImageList& images) {
    if (!WideFileExists(path))
        return {};
    QImage image;
    if (!image.load(QString::fromStdU16String(path)))
        return {};
    QPixmap flag = QPixmap::fromImage(image);
    if (!images.Empty() && images.Image(0).size() != flag.size())
        flag = flag.scaled(images.Image(0).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return flag;
}

} // namespace

void TLanguageMenu::BuildLanguageMenu(const std::u16string& folder, TSubMenuItem* subMenu, TMenuImageList* images) {
    TLanguageManager* manager = LanguageManager();
    if (!manager)
        return;
    if (images->Empty() || subMenu->Count() == 0) {
        subMenu->Clear();
        images->Clear();
        subMenu->SetImages(images);
        for (int i = 0; i < manager->LanguageCount(); ++i) {
            const TLanguage& language = manager->LanguageAt(i);
            auto* item = new TMenuItem(subMenu);
            // Each item shows its own flag: a language without one shows none rather than the
            // flag of its neighbour.
            const QPixmap flag = LoadFlag(folder + language.Flag, *images);
            item->SetImageIndex(flag.isNull() ? -1 : images->Add(flag));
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
