/*
 * The modal select-folder dialog: a virtual tree of folders above New folder, OK and Cancel
 * buttons. FormCreate makes the TFoldersTree model, and each tree event handler hands its work to
 * that model, so names, pictures, expand buttons, children, freeing and sort order all come from
 * it. ArrangeControls places the controls on every resize and language change, and UpdateButtons
 * enables OK and New folder for drive and folder nodes only. ExecuteSelectFolder builds the form,
 * fills the tree at the starting folder, runs it and returns the focused node's path after OK; the
 * destructor frees the nodes before the model.
 */
#include "dialogs/FormSelectFolder.h"

#include <algorithm>

#include <QResizeEvent>

#include "app/base/AppSettings.h"
#include "app/base/LangText.h"
#include "controls/WideButton.h"
#include "dialogs/FoldersTree.h"
#include "dialogs/FormCreateFolder.h"
#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"
#include "localization/GlobalLanguageManager.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {

// Designed at scale 1.
constexpr int DesignedWidth = 380;
// Sizes are multiplied by the user's scale before use; the minimum width is raised further in
// ArrangeControls to fit the buttons.
constexpr int DesignedHeight = 420;
constexpr int MinimumWidth = 300;
constexpr int MinimumHeight = 220;
// Lower bounds passed to PreferredWidth for the New folder button and for OK and Cancel.
constexpr int NewFolderMinimumWidth = 100;
constexpr int ButtonMinimumWidth = 75;
constexpr int TreeIndentation = 20;

} // namespace

// OK and Cancel close the dialog through their modal results; New folder has none and keeps the
// dialog open.
TFormSelectFolder::TFormSelectFolder(QWidget* owner) : TFormBase(owner) {
    setObjectName(QStringLiteral("FormSelectFolder"));
    ListFolders = new TVirtualStringTree(this);
    ButtonOkay = new TWideButton(this);
    ButtonCancel = new TWideButton(this);
    ButtonNewFolder = new TWideButton(this);

    ButtonOkay->SetDefault(true);
    ButtonOkay->SetModalResult(mrOk);
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);
    ButtonNewFolder->OnClick.Connect(this, [this] { ButtonNewFolderClick(); });

    // Every event does nothing once the model is gone.
    ListFolders->OnGetText.Connect(
        this, [this](TVirtualStringTree*, PVirtualNode node, int, QString& text) { ListFoldersGetText(node, text); });
    // Only the node and the image kind are passed on; the lambda leaves the ghosted flag alone.
    ListFolders->OnGetImageIndex.Connect(this,
                                         [this](TVirtualStringTree*, PVirtualNode node, TVTImageKind kind, int, bool&,
                                                int& imageIndex) { ListFoldersGetImageIndex(node, kind, imageIndex); });
    ListFolders->OnInitNode.Connect(this,
                                    [this](TVirtualStringTree*, PVirtualNode, PVirtualNode node,
                                           TVirtualNodeInitStates& states) { ListFoldersInitNode(node, states); });
    // Forwards the tree's request for a node's children, which is when TFoldersTree lists a drive
    // or folder.
    ListFolders->OnInitChildren.Connect(this, [this](TVirtualStringTree*, PVirtualNode node, unsigned& count) {
        ListFoldersInitChildren(node, count);
    });
    ListFolders->OnFreeNode.Connect(this,
                                    [this](TVirtualStringTree*, PVirtualNode node) { ListFoldersFreeNode(node); });
    ListFolders->OnFocusChanged.Connect(this,
                                        [this](TVirtualStringTree*, PVirtualNode, int) { ListFoldersFocusChanged(); });
    // Column and result come from the tree; the result is left alone when no model exists.
    ListFolders->OnCompareNodes.Connect(this, [this](TVirtualStringTree*, PVirtualNode node1, PVirtualNode node2, int,
                                                     int& result) { ListFoldersCompareNodes(node1, node2, result); });

    // Focus moves from the tree to OK, Cancel and then New folder.
    setTabOrder(ListFolders, ButtonOkay);
    setTabOrder(ButtonOkay, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonNewFolder);

    const TZuApp& settings = AppSettings();
    resize(settings.Scale(DesignedWidth), settings.Scale(DesignedHeight));
    setMinimumSize(settings.Scale(MinimumWidth), settings.Scale(MinimumHeight));
    SetPosition(poMainFormCenter);
}

TFormSelectFolder::~TFormSelectFolder() {
    // The nodes go first, while the model can still free their items; then the model.
    ListFolders->Clear();
    FFoldersTree.reset();
}

void TFormSelectFolder::SetImages(const TImageList* images) {
    Images = images;
    ApplyImages();
}

void TFormSelectFolder::ApplyImages() {
    // A missing or empty image list removes the tree's pictures.
    if (Images == nullptr || Images->Count() == 0) {
        ListFolders->SetImages({}, QSize());
        return;
    }
    // The pictures grow with the user's scale, drawn from the double-size cells where there are.
    const QSize size(AppSettings().Scale(Images->Width()), AppSettings().Scale(Images->Height()));
    // The lambda keeps the pointer, not a copy, so the image list must outlive the tree's use of
    // it.
    const TImageList* images = Images;
    ListFolders->SetImages(
        [images, size](int index) {
            const bool larger = size.width() > images->Width();
            const QImage sharp = larger ? images->Image2x(index) : QImage();
            const QImage picture = sharp.isNull() ? images->Image(index) : sharp;
            if (picture.isNull() || picture.size() == size) {
                return QPixmap::fromImage(picture);
            }
            return QPixmap::fromImage(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        },
        size);
}

void TFormSelectFolder::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    SetCaption(LangText(u"SSelectFolder"));
    ButtonOkay->SetCaption(LangText(u"SButtonOkay"));
    ButtonCancel->SetCaption(LangText(u"SButtonCancel"));
    ButtonNewFolder->SetCaption(LangText(u"SButtonNewFolder"));
    // The tree is announced by the dialog's caption.
    ListFolders->setAccessibleName(Caption());
    ListFolders->setIndentation(AppSettings().Scale(TreeIndentation));
    ApplyImages();
    // The computer node's text is the language's.
    if (FFoldersTree != nullptr) {
        // Only a first node of the computer kind is renamed; InvalidateNode redraws it with the
        // new text.
        if (TFolderItem* item = FFoldersTree->ItemOf(ListFolders->GetFirst());
            item != nullptr && item->Kind == fkComputer) {
            item->Path = GetLangText(u"SMyComputer");
            ListFolders->InvalidateNode(ListFolders->GetFirst());
        }
    }
    ArrangeControls();
}

void TFormSelectFolder::FormCreate() {
    // The model exists from here on; until then every tree event handler returns without doing
    // anything.
    FFoldersTree = std::make_unique<TFoldersTree>(ListFolders);
    // Nothing is focused yet, so OK and New folder start disabled.
    UpdateButtons();
    ListFolders->setFocus(Qt::OtherFocusReason);
    TFormBase::FormCreate();
}

void TFormSelectFolder::resizeEvent(QResizeEvent* event) {
    TFormBase::resizeEvent(event);
    ArrangeControls();
}

// New folder sits at the bottom left, Cancel at the bottom right with OK to its left, and the tree
// fills the rest above them with one spacing on each side.
void TFormSelectFolder::ArrangeControls() {
    const int s = AppSettings().ScaledSpacing();
    const int width = this->width();
    const int height = this->height();
    const int buttonHeight = std::max(ButtonOkay->height(), ButtonOkay->sizeHint().height());
    const int buttonWidth =
        std::max(ButtonOkay->PreferredWidth(ButtonMinimumWidth), ButtonCancel->PreferredWidth(ButtonMinimumWidth));
    const int top = height - s - buttonHeight;
    const int newFolderWidth = ButtonNewFolder->PreferredWidth(NewFolderMinimumWidth);
    // Never so narrow that the buttons overlap.
    setMinimumWidth(std::max(AppSettings().Scale(MinimumWidth), newFolderWidth + 2 * buttonWidth + 4 * s));

    ButtonNewFolder->setGeometry(s, top, newFolderWidth, buttonHeight);
    ButtonCancel->setGeometry(width - s - buttonWidth, top, buttonWidth, buttonHeight);
    ButtonOkay->setGeometry(ButtonCancel->x() - s - buttonWidth, top, buttonWidth, buttonHeight);
    ListFolders->setGeometry(s, s, width - 2 * s, top - 2 * s);
}

void TFormSelectFolder::UpdateButtons() {
    const PVirtualNode focused = ListFolders->FocusedNode();
    // The computer node has no path to return or to create a folder in, so both buttons need a
    // focused drive or folder.
    const bool enable = FFoldersTree != nullptr && focused != nullptr && !FFoldersTree->IsComputerNode(focused);
    ButtonOkay->setEnabled(enable);
    ButtonNewFolder->setEnabled(enable);
}

void TFormSelectFolder::ButtonNewFolderClick() {
    if (FFoldersTree == nullptr) {
        return;
    }
    QString path;
    FFoldersTree->GetSelectedPath(path);
    // Ends here if the focused folder is no longer there.
    if (!WideDirectoryExists(path.toStdU16String())) {
        return;
    }
    // The dialog creates the folder, or says why it cannot and stays open.
    QString name;
    if (ExecuteCreateFolder(QString(), path, name)) {
        // The whole tree is rebuilt so the new folder appears, and it is then selected:
        // "/home/ann/" and "Notes" give "/home/ann/Notes", which SelectPath completes with a
        // separator.
        FFoldersTree->Fill(
            QString::fromStdU16String(IncludeTrailingBackslash(path.toStdU16String()) + name.toStdU16String()));
    }
}

void TFormSelectFolder::ListFoldersGetText(PVirtualNode node, QString& text) {
    if (FFoldersTree != nullptr) {
        text = FFoldersTree->GetNodeText(node);
    }
}

void TFormSelectFolder::ListFoldersGetImageIndex(PVirtualNode node, TVTImageKind kind, int& imageIndex) {
    imageIndex = -1;
    // Only normal and selected pictures are given; every other kind, and any request before the
    // model exists, gets -1, meaning none.
    if ((kind != TVTImageKind::ikNormal && kind != TVTImageKind::ikSelected) || FFoldersTree == nullptr) {
        return;
    }
    imageIndex = FFoldersTree->GetNodeImageIndex(node);
    // Selected pictures use the same image offset by the set drawn on the highlight colour while
    // the tree has focus, or on the button face when it does not.
    if (imageIndex >= 0 && kind == TVTImageKind::ikSelected) {
        // The pictures on the selection colours: focused highlight or the unfocused button face.
        imageIndex += ListFolders->hasFocus() ? FileImagesOnHighlight : FileImagesOnButtonFace;
    }
}

void TFormSelectFolder::ListFoldersInitNode(PVirtualNode node, TVirtualNodeInitStates& initialStates) {
    if (FFoldersTree != nullptr) {
        FFoldersTree->InitNode(node, initialStates);
    }
}

void TFormSelectFolder::ListFoldersInitChildren(PVirtualNode node, unsigned& childCount) {
    if (FFoldersTree != nullptr) {
        FFoldersTree->InitChildren(node, childCount);
    }
}

void TFormSelectFolder::ListFoldersFreeNode(PVirtualNode node) {
    if (FFoldersTree != nullptr) {
        FFoldersTree->FreeNode(node);
    }
}

// Keeps OK and New folder in step with whether a drive or folder is focused.
void TFormSelectFolder::ListFoldersFocusChanged() {
    if (FFoldersTree != nullptr) {
        UpdateButtons();
    }
}

void TFormSelectFolder::ListFoldersCompareNodes(PVirtualNode node1, PVirtualNode node2, int& result) {
    if (FFoldersTree != nullptr) {
        result = FFoldersTree->CompareNodes(node1, node2);
    }
}

// The folder is both the starting path and the answer: it is left as it is after Cancel and
// receives the focused node's path, with a trailing separator, after OK.
bool ExecuteSelectFolder(const TImageList* images, const QString& caption, QString& folder) {
    std::unique_ptr<TFormSelectFolder> form(TFormBase::CreateWithoutResource<TFormSelectFolder>());
    if (!caption.isEmpty()) {
        form->SetCaption(caption);
    }
    form->SetImages(images);
    form->FoldersTree()->Fill(folder);
    if (form->ShowModal() != mrOk) {
        return false;
    }
    form->FoldersTree()->GetSelectedPath(folder);
    return true;
}

} // namespace kelvamor
