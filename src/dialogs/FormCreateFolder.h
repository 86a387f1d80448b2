#pragma once

#include <cstdint>

#include <QString>

#include "app/base/FormBase.h"

namespace kelvamor {

class TWideButton;
class TWideEditControl;
class TWideLabel;

// Whether a name can become a new folder inside the given parent and nowhere else: not empty,
// not "." or "..", without a path separator or a zero character. Blanks are part of a name.
bool IsValidNewFolderName(const QString& name);
// Why a name is refused, in the current language; empty for a valid name and for no name at all
// (an empty edit needs no words).
QString NewFolderNameProblem(const QString& name);
// Why creating a folder failed, in the current language, from the code of WideLastError().
QString FolderCreationProblem(std::uint32_t error);

// The small modal dialog that asks for the name of a new folder below a shown parent folder and
// creates it. OK stays greyed while the name is refused, with the reason below the name; a folder
// that cannot be created (the name exists, is too long for the file system, the folder may not
// be written...) is reported there too, and the dialog stays open for another name.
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
    // Why OK is greyed or the last try failed; empty otherwise.
    TWideLabel* LabelProblem;

    void ApplyLanguage() override;
    // Shows the parent folder (with a trailing separator).
    void SetParentPath(const QString& path);
    void EditFolderChange();
    // OK: creates the named folder in the parent and closes, or reports why it cannot and stays.
    void ButtonOkayClick();
    QString ParentPath() const { return ParentFolder; }

protected:
    void FormCreate() override;

private:
    void ShowProblem(const QString& text);
    // Places the controls for the current scale and texts; the height follows the path's lines.
    void ArrangeControls();

    QString ParentFolder;
};

// Shows the dialog for a parent folder, the edit starting with name. The answer is true when a
// folder was created; the name is then the edit's text exactly as typed. An empty caption keeps
// the dialog's own.
bool ExecuteCreateFolder(const QString& caption, const QString& parentPath, QString& name);

} // namespace kelvamor
