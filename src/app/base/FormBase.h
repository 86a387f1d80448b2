#pragma once

#include "controls/DialogKeys.h"
#include "controls/ModalForm.h"
#include "controls/WideControl.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <utility>

namespace kelvamor {

class TConfigFile;

// How a window's frame behaves: sizeable ones keep the size the user gave them.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Where a window appears.
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

// The base class of every window of the program. A window registers as a language listener when
// it is constructed; FinishCreation (run by CreateWithoutResource, or at the latest when the
// window is first shown) restores its placement (Loaded), scales it to the user's scale and gives
// it its texts (DoCreate → Rescale → ApplyLanguage) before its own creation handler FormCreate
// runs; it re-applies its texts, with redrawing locked, after each language change, and saves its
// placement when asked to close.
//
// Subclasses build their controls in their constructor, laid out for scale 1, and override
// ApplyLanguage (calling the base first) to set every text with GetLangText.
class TFormBase : public QDialog, public TWideTextOwner, public TModalForm {
    Q_OBJECT
public:
    // The window without its creation steps (CreateNew): registers the language listener.
    explicit TFormBase(QWidget* owner = nullptr);
    ~TFormBase() override;

    // Constructs a window of class TForm and runs its creation steps.
    template <class TForm, class... TArgs> static TForm* CreateWithoutResource(TArgs&&... args) {
        auto* form = new TForm(std::forward<TArgs>(args)...);
        form->FinishCreation();
        return form;
    }
    // Loaded, then DoCreate; only the first call does anything.
    void FinishCreation();
    bool Created() const { return CreatedValue; }

    // The window title, UTF-16.
    QString Caption() const;
    void SetCaption(const QString& value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    // Sets every text of the window from the current language; the base gives the window the
    // program's UI font. Overrides call the base first.
    virtual void ApplyLanguage();
    // Applies the user scale m/d: relative to the current scale (font-size commands), or from the
    // designed size (creation). Stores it in AppSettings, scales positions, sizes and font heights
    // of every control (and the window itself unless it is sizeable; a centred one is centred
    // again), sets the font size to MulDiv(10, m, d) points and re-applies the texts.
    virtual void Rescale(int m, int d, bool relative);

    // Nested: the outermost lock stops repainting (LockRedraw) and the layout of the window; the
    // last unlock re-runs the layout and repaints once.
    void BeginUpdateLock();
    void EndUpdateLock();
    int UpdateLockCount() const { return UpdateLockCountValue; }

    // The placement keys: prefix + "Left", "Top", "Width", "Height", "WindowState", "NormalLeft",
    // "NormalTop", "NormalRight", "NormalBottom". The prefix is the object name and ".", or the
    // class name (without namespace) and "." when the object name is empty.
    std::string PlacementPrefix() const;
    void SavePlacement(TConfigFile& file) const;
    void RestorePlacement(TConfigFile& file);

    TFormBorderStyle BorderStyle() const { return BorderStyleValue; }
    void SetBorderStyle(TFormBorderStyle value);
    TPosition Position() const { return PositionValue; }
    void SetPosition(TPosition value) { PositionValue = value; }
    // Moves and sizes the window by its client area (the frame is the window system's), also when
    // it has a fixed size. Placement and centring work in the same client coordinates.
    void SetBounds(int left, int top, int width, int height);

    // Runs the window modally and answers its ModalResult (mrCancel when it was closed otherwise).
    int ShowModal();
    TModalResult ModalResult() const override { return ModalResultValue; }
    // During ShowModal a result other than mrNone ends the modal run once the current event is
    // handled: if the result is still set then and CloseQuery agrees (else it goes back to mrNone).
    void SetModalResult(TModalResult value) override;

    // The program's main window (for poMainFormCenter), set by whoever creates it.
    static TFormBase* MainForm();
    static void SetMainForm(TFormBase* form);

    QString WindowText() const override { return windowTitle(); }
    void SetWindowText(const QString& text) override { setWindowTitle(text); }

    // The window's creation handler, run at the end of DoCreate (FormCreate's default calls it).
    std::function<void()> OnCreate;
    // Asked before the window closes; false keeps it open.
    std::function<bool()> OnCloseQuery;

protected:
    // After the controls exist: restores the placement when a settings file is registered.
    virtual void Loaded();
    // Rescale to AppSettings' scale (not relative), then FormCreate.
    virtual void DoCreate();
    // The window's own creation handler; the default runs OnCreate.
    virtual void FormCreate();
    // OnCloseQuery's answer (true without one); saves the placement in every case.
    virtual bool CloseQuery();
    // The language listener: ApplyLanguage with the update lock held.
    void LanguageChanged(void* sender);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void CenterOn(const QRect& area, int& left, int& top) const;
    void ApplyFixedSize();

    int UpdateLockCountValue = 0;
    bool CreatedValue = false;
    bool InModalRun = false;
    bool ModalEndPending = false;
    TModalResult ModalResultValue = mrNone;
    TFormBorderStyle BorderStyleValue = bsSizeable;
    TPosition PositionValue = poDesigned;
};

} // namespace kelvamor
