#pragma once

#include "app/ScanRunner.h"
#include "app/base/FormBase.h"
#include "controls/WideButton.h"
#include "controls/WideLabel.h"

#include <vector>

class QTreeWidget;

namespace kelvamor {

// Why a document was left as it was, in the current language, followed by the technical detail.
std::u16string LeftDocumentReason(const TLeftDocument& document);

// The path of a document as the list shows it: below the scanned folder, the part after it
// ("sub/a.doc"); anywhere else, whole.
std::u16string PathBelowFolder(const std::u16string& path, const std::u16string& folder);

// The documents the last run left as they were, one row each with the reason. Paths show below
// the scanned folder (whole in the row's hint); a click on a column heading sorts by it. The
// reason column is as wide as its longest reason, the document column takes the rest and
// shortens long paths in the middle, so that every reason stays in view. The user can select rows
// and copy them (Ctrl+C or Copy: one line per document, its whole path and the reason separated
// by a tab, in the order shown; all rows when none is selected).
class TFormDetails : public TFormBase {
    Q_OBJECT

public:
    explicit TFormDetails(QWidget* parent = nullptr);

    // The documents of a run over folder.
    void SetDocuments(const std::vector<TLeftDocument>& documents, const std::u16string& folder);
    void ApplyLanguage() override;
    // The text Copy puts on the clipboard.
    QString CopyText() const;
    void CopyToClipboard() const;

    TWideLabel* LabelDocuments = nullptr;
    QTreeWidget* ListDocuments = nullptr;
    TWideButton* ButtonCopy = nullptr;
    TWideButton* ButtonClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    // The reason column as wide as its widest cell, the document column the rest of the view.
    void FitColumns();
    // A hidden window grows (up to most of the screen) until both columns fit whole.
    void WidenToFit();

    std::vector<TLeftDocument> documents_;
    std::u16string folder_;
};

} // namespace kelvamor
