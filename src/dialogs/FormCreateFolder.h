#pragma once

#include <QString>

#include "app/base/FormBase.h"

namespace kelvamor {

class TWideButton;
class TWideEditControl;
class TWideLabel;

// Whether a name can become a new folder inside the given parent and nowhere else: not empty,
// not "." or "..", without a path separator or a zero character. Blanks are part of a name.
bool IsValidNewFolderName(const QString& name);

// The small modal dialog that asks for the name of a new folder below a shown parent folder. It
// only returns the name; the caller creates the folder.
class TFormCreateFolder : public TFormBase {
    Q_OBJECT

public:
    explicit TFormCreateFolder(QWidget* owner = nullptr);

    TWideButton* ButtonOkay;
    TWideButton* ButtonCancel;
    TWideLabel* LabelCurrent;
    TWideLabel* LabelPath;
    TWideLabel* LabelNew;
    TWideEditControl* EditFolder;

    void ApplyLanguage() override;
    // Shows the parent folder (with a trailing separator).
    void SetParentPath(const QString& path);
    void EditFolderChange();

protected:
    void FormCreate() override;

private:
    // Places the controls for the current scale and texts; the height follows the path's lines.
    void ArrangeControls();
};

// Shows the dialog for a parent folder, the edit starting with name; on OK the name becomes the
// edit's text exactly as typed and the answer is true. An empty caption keeps the dialog's own.
bool ExecuteCreateFolder(const QString& caption, const QString& parentPath, QString& name);

} // namespace kelvamor
