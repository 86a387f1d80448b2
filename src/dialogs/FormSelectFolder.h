#pragma once

#include <memory>

#include <QString>

#include "app/base/FormBase.h"
#include "controls/VirtualStringTree.h"

namespace kelvamor {

class TFoldersTree;
class TImageList;
class TWideButton;

// The modal dialog in which the user picks a folder in the tree of drives and folders, and may
// create a new folder below the focused one.
class TFormSelectFolder : public TFormBase {
    Q_OBJECT

public:
    explicit TFormSelectFolder(QWidget* owner = nullptr);
    ~TFormSelectFolder() override;

    TVirtualStringTree* ListFolders;
    TWideButton* ButtonOkay;
    TWideButton* ButtonCancel;
    TWideButton* ButtonNewFolder;

    // The model of ListFolders; it lives as long as the dialog.
    TFoldersTree* FoldersTree() const { return FFoldersTree.get(); }
    // The picture list of the tree: cells 0-7 on the window colour, 8-15 on the highlight colour,
    // 16-23 on the button-face colour. Not owned.
    void SetImages(const TImageList* images);

    void ApplyLanguage() override;
    // Asks for a name and creates that folder below the focused one; the tree is rebuilt on it.
    void ButtonNewFolderClick();

protected:
    void FormCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListFoldersGetText(PVirtualNode node, QString& text);
    void ListFoldersGetImageIndex(PVirtualNode node, TVTImageKind kind, int& imageIndex);
    void ListFoldersInitNode(PVirtualNode node, TVirtualNodeInitStates& initialStates);
    void ListFoldersInitChildren(PVirtualNode node, unsigned& childCount);
    void ListFoldersFreeNode(PVirtualNode node);
    void ListFoldersFocusChanged();
    void ListFoldersCompareNodes(PVirtualNode node1, PVirtualNode node2, int& result);
    void UpdateButtons();
    void ApplyImages();
    void ArrangeControls();

    std::unique_ptr<TFoldersTree> FFoldersTree;
    const TImageList* Images = nullptr;
};

// Shows the dialog on the folder (when it exists: focused, selected and in view). On OK the folder
// becomes the chosen drive or folder, with a trailing separator, and the answer is true; otherwise
// the folder is left as it was. An empty caption keeps the dialog's own; images may be nullptr.
bool ExecuteSelectFolder(const TImageList* images, const QString& caption, QString& folder);

} // namespace kelvamor
