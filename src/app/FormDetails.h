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

// The documents the last run left as they were, one row each with the reason; the user can
// select rows and copy them (Ctrl+C or Copy: one line per document, name and reason separated by
// a tab; all rows when none is selected).
class TFormDetails : public TFormBase {
    Q_OBJECT

public:
    explicit TFormDetails(QWidget* parent = nullptr);

    void SetDocuments(const std::vector<TLeftDocument>& documents);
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

private:
    std::vector<TLeftDocument> documents_;
    void FillList();
};

} // namespace kelvamor
