/*
 * Implements the window base. Creation runs once through FinishCreation, called from
 * CreateWithoutResource, ShowModal or the first showEvent: it restores placement from the
 * registered settings file, rescales to AppSettings' scale, applies texts and then runs
 * FormCreate. Rescales and language changes run under a counted update lock that suspends
 * redrawing and layout. Placement is saved on every CloseQuery and restored with the user's scale
 * taken into account. Modal runs go through exec(); SetModalResult ends them from a queued call
 * after the current event, so a handler can revert the result and CloseQuery can refuse.
 */
#include "app/base/FormBase.h"

#include "app/base/AppSettings.h"
#include "app/base/ConfigFileInstance.h"
#include "app/base/HintWindow.h"
#include "app/base/RedrawLock.h"
#include "app/base/ScreenBounds.h"
#include "controls/ControlScale.h"
#include "controls/ControlScaling.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/ConfigFile.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

namespace kelvamor {

namespace {

// A QPointer, so MainForm() answers nullptr once the main window is destroyed rather than a
// dangling pointer.
QPointer<TFormBase> MainFormInstance;

// The two frames the user can resize. ApplyFixedSize and SetBounds give every other style a fixed
// size, and Rescale scales the window itself only for those other styles.
bool IsSizeable(TFormBorderStyle style) {
    return style == bsSizeable || style == bsSizeToolWin;
}

// The user's scale in percent.
int UserScalePercent() {
    // Example: ScaleM 9, ScaleD 5 gives MulDiv(100, 9, 5) = 180. A zero or negative ScaleD counts
    // as 100, so this never divides by it.
    const TZuApp& settings = AppSettings();
    return settings.ScaleD > 0 ? MulDiv(100, settings.ScaleM, settings.ScaleD) : 100;
}

// poDesktopCenter is handled like poScreenCenter: both centre on WorkArea().
bool IsScreenCentred(TPosition position) {
    return position == poScreenCenter || position == poDesktopCenter;
}

// Releases an update lock also when the work under it throws.
class TUpdateLockScope {
public:
    // With active false it does nothing, so Rescale takes the lock only for relative rescales.
    TUpdateLockScope(TFormBase& form, bool active) : Form(form), Active(active) {
        if (Active)
            Form.BeginUpdateLock();
    }
    ~TUpdateLockScope() {
        if (Active)
            Form.EndUpdateLock();
    }
    TUpdateLockScope(const TUpdateLockScope&) = delete;
    TUpdateLockScope& operator=(const TUpdateLockScope&) = delete;

private:
    TFormBase& Form;
    bool Active;
};

} // namespace

TFormBase::TFormBase(QWidget* owner) : QDialog(owner) {
    InstallControlLibrary();
    // The program's hint window shows every control's hint from the first window on.
    InstallHintWindow();
    // Qt::Window makes the dialog a top-level window of its own even when it has an owner.
    setWindowFlags(Qt::Window);
    if (TLanguageManager* manager = LanguageManager())
        manager->AddListener(TNotifyMethod::Of<&TFormBase::LanguageChanged>(this));
}

TFormBase::~TFormBase() {
    // Must remove the same TNotifyMethod the constructor added, so the two calls stay paired.
    if (TLanguageManager* manager = LanguageManager())
        manager->RemoveListener(TNotifyMethod::Of<&TFormBase::LanguageChanged>(this));
}

void TFormBase::FinishCreation() {
    if (CreatedValue)
        return;
    // Set before Loaded runs, so a showEvent or ShowModal reached from inside the creation steps
    // does not start them a second time.
    CreatedValue = true;
    Loaded();
    DoCreate();
}

QString TFormBase::Caption() const {
    return GetWideControlText(this);
}

void TFormBase::SetCaption(const QString& value) {
    SetWideControlText(this, value);
}

void TFormBase::ApplyLanguage() {
    setFont(AppSettings().UIFont);
}

void TFormBase::Rescale(int m, int d, bool relative) {
    TZuApp& settings = AppSettings();
    // num/den is the factor from the current layout to the new scale. Example, relative: old 5/4,
    // new 3/2 gives num = 4*3 = 12 and den = 5*2 = 10, a factor of 1.2. At creation the layout is
    // still at scale 1, so the factor is m/d itself.
    const int num = relative ? settings.ScaleD * m : m;
    const int den = relative ? settings.ScaleM * d : d;
    settings.ScaleM = m;
    settings.ScaleD = d;

    // When the factor is 1 or den is 0, nothing is scaled, but the font and texts below are still
    // re-applied.
    TUpdateLockScope lock(*this, relative);
    if (num != den && den != 0) {
        if (IsSizeable(BorderStyleValue)) {
            ScaleControls(this, num, den);
        } else {
            ScaleBy(this, num, den);
            // ScaleBy changed the size, so a centred window is centred again from its current
            // position.
            int left = geometry().x();
            int top = geometry().y();
            bool centred = false;
            if (IsScreenCentred(PositionValue)) {
                CenterOn(WorkArea(), left, top);
                centred = true;
            } else if (PositionValue == poMainFormCenter && MainForm() && MainForm() != this) {
                CenterOn(MainForm()->geometry(), left, top);
                centred = true;
            }
            if (centred) {
                // After this the window keeps its position like a designed one and is not centred
                // by later rescales.
                PositionValue = poDesigned;
                int width = this->width();
                int height = this->height();
                ClampToScreen(left, top, width, height);
                SetBounds(left, top, width, height);
            }
        }
    }
    // Example: m/d = 3/2 gives MulDiv(10, 3, 2) = 15 points, which SetFontSize turns into a
    // character height of MulDiv(15, 96, 72) = 20 pixels.
    settings.SetFontSize(MulDiv(10, m, d));
    // Uses the UIFont that SetFontSize has just resized.
    setFont(settings.UIFont);
    ApplyLanguage();
}

void TFormBase::BeginUpdateLock() {
    // Only the outermost lock stops redrawing and the layout; nested calls only count.
    if (UpdateLockCountValue == 0) {
        LockRedraw(this);
        if (QLayout* l = layout())
            l->setEnabled(false);
    }
    ++UpdateLockCountValue;
}

void TFormBase::EndUpdateLock() {
    // An unmatched EndUpdateLock is ignored, so the count never goes negative.
    if (UpdateLockCountValue <= 0)
        return;
    --UpdateLockCountValue;
    if (UpdateLockCountValue == 0) {
        if (QLayout* l = layout()) {
            l->setEnabled(true);
            // Runs the layout that was skipped while it was disabled before redrawing resumes, so
            // the single repaint shows the final geometry.
            l->activate();
        }
        UnlockRedraw();
    }
}

std::string TFormBase::PlacementPrefix() const {
    QString name = objectName();
    // Example: no object name and class kelvamor::TAboutForm gives "TAboutForm.", so keys such as
    // "TAboutForm.Left". Unnamed windows of one class share their keys.
    if (name.isEmpty()) {
        name = QString::fromLatin1(metaObject()->className());
        const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
        if (scope >= 0)
            name = name.mid(scope + 2);
    }
    return name.toStdString() + ".";
}

void TFormBase::SavePlacement(TConfigFile& file) const {
    const std::string prefix = PlacementPrefix();
    file.WriteInteger(prefix + "Left", geometry().x());
    file.WriteInteger(prefix + "Top", geometry().y());
    file.WriteInteger(prefix + "Width", width());
    file.WriteInteger(prefix + "Height", height());
    // 1 minimised, 2 maximised, 0 otherwise; RestorePlacement reads the same codes.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    file.WriteInteger(prefix + "WindowState", state);
    // normalGeometry() is empty for a window that was never shown, so the current geometry is used
    // instead.
    QRect normal = normalGeometry();
    if (normal.isEmpty())
        normal = geometry();
    file.WriteInteger(prefix + "NormalLeft", normal.left());
    file.WriteInteger(prefix + "NormalTop", normal.top());
    // Right and bottom are stored as exclusive edges (left + width, top + height), not
    // QRect::right(); RestorePlacement subtracts left and top back.
    file.WriteInteger(prefix + "NormalRight", normal.left() + normal.width());
    file.WriteInteger(prefix + "NormalBottom", normal.top() + normal.height());
    // The user's scale the size belongs to (see RestorePlacement()).
    file.WriteInteger(prefix + "Scale", UserScalePercent());
}

void TFormBase::RestorePlacement(TConfigFile& file) {
    // Frameless windows, and centred bsSingle or bsDialog windows, keep their designed placement
    // and read nothing.
    if (BorderStyleValue == bsNone)
        return;
    const bool centred = IsScreenCentred(PositionValue) || PositionValue == poMainFormCenter;
    if (centred && (BorderStyleValue == bsSingle || BorderStyleValue == bsDialog))
        return;

    int left = geometry().x();
    int top = geometry().y();
    int width = this->width();
    int height = this->height();
    // The centred position only serves as the default when the file has no keys. PositionValue
    // becomes poDesigned so the saved position wins.
    if (IsScreenCentred(PositionValue))
        CenterOn(WorkArea(), left, top);
    else if (PositionValue == poMainFormCenter && MainForm() && MainForm() != this)
        CenterOn(MainForm()->geometry(), left, top);
    PositionValue = poDesigned;

    const std::string prefix = PlacementPrefix();
    left = file.ReadInteger(prefix + "Left", left);
    top = file.ReadInteger(prefix + "Top", top);
    width = file.ReadInteger(prefix + "Width", width);
    height = file.ReadInteger(prefix + "Height", height);
    // Only bsSizeable takes the saved size; every other style, bsSizeToolWin included, keeps its
    // current size.
    if (BorderStyleValue != bsSizeable) {
        width = this->width();
        height = this->height();
    }
    // A size saved at another user scale is brought to this one, as the window's content is: a
    // dialog sized at 100 % would otherwise open at 180 % with its content cramped. (A settings
    // file without the scale holds sizes of the scale it was written at, which is taken for this one.)
    const int scale = UserScalePercent();
    const int savedScale = file.ReadInteger(prefix + "Scale", scale);
    // Example: saved at 100, now 180, so a width of 400 becomes MulDiv(400, 180, 100) = 720. For
    // bsSizeToolWin only the normal rectangle below is rescaled, since its bounds were reset
    // above.
    const bool rescaleSize = IsSizeable(BorderStyleValue) && savedScale > 0 && savedScale != scale;
    if (rescaleSize && BorderStyleValue == bsSizeable) {
        width = MulDiv(width, scale, savedScale);
        height = MulDiv(height, scale, savedScale);
    }
    ClampToScreen(left, top, width, height);
    SetBounds(left, top, width, height);

    if (IsSizeable(BorderStyleValue)) {
        // The rectangle the window returns to from maximised; kept on the screen like the bounds.
        QRect normal = normalGeometry();
        if (normal.isEmpty())
            normal = geometry();
        int normalLeft = file.ReadInteger(prefix + "NormalLeft", normal.left());
        int normalTop = file.ReadInteger(prefix + "NormalTop", normal.top());
        // The exclusive right and bottom edges minus left and top give back the width and height.
        int normalWidth = file.ReadInteger(prefix + "NormalRight", normal.left() + normal.width()) - normalLeft;
        int normalHeight = file.ReadInteger(prefix + "NormalBottom", normal.top() + normal.height()) - normalTop;
        if (rescaleSize) {
            normalWidth = MulDiv(normalWidth, scale, savedScale);
            normalHeight = MulDiv(normalHeight, scale, savedScale);
        }
        // A non-positive size leaves the window at the bounds set above.
        if (normalWidth > 0 && normalHeight > 0) {
            ClampToScreen(normalLeft, normalTop, normalWidth, normalHeight);
            // For sizeable windows this comes after SetBounds, so the normal rectangle, not
            // Left/Top/Width/Height, is the geometry the window has before its saved state is
            // applied.
            setGeometry(normalLeft, normalTop, normalWidth, normalHeight);
        }
    }
    // A missing key or any value other than 1 or 2 restores the normal state.
    switch (file.ReadInteger(prefix + "WindowState", 0)) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }
}

void TFormBase::SetBorderStyle(TFormBorderStyle value) {
    if (value == BorderStyleValue)
        return;
    BorderStyleValue = value;
    Qt::WindowFlags flags;
    // bsSingle and bsSizeable both get a plain Qt::Window; they differ only in the fixed size
    // ApplyFixedSize sets.
    switch (value) {
    case bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        flags = Qt::Window;
        break;
    }
    const bool visible = isVisible();
    // setWindowFlags hides a visible widget in Qt, which is why the window is shown again below
    // when it was visible.
    setWindowFlags(flags);
    ApplyFixedSize();
    if (visible)
        show();
}

void TFormBase::ApplyFixedSize() {
    if (IsSizeable(BorderStyleValue)) {
        // Limits are lifted only when minimum equals maximum, that is, when a fixed size was set
        // earlier; other limits stay.
        if (minimumSize() == maximumSize()) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    } else {
        setFixedSize(size());
    }
}

void TFormBase::SetBounds(int left, int top, int width, int height) {
    if (!IsSizeable(BorderStyleValue)) {
        // A fixed window's limits are lifted first, because setGeometry cannot size past them, and
        // fixed again at the new size afterwards.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setGeometry(left, top, width, height);
    if (!IsSizeable(BorderStyleValue))
        setFixedSize(width, height);
}

void TFormBase::CenterOn(const QRect& area, int& left, int& top) const {
    // Example: area 0,0 1920x1040 and window 600x400 give left = (1920-600)/2 = 660 and top =
    // (1040-400)/2 = 320. A window larger than the area gets an offset before the area's left or
    // top.
    left = area.left() + (area.width() - width()) / 2;
    top = area.top() + (area.height() - height()) / 2;
}

int TFormBase::ShowModal() {
    // Covers windows that were constructed without CreateWithoutResource.
    FinishCreation();
    ModalResultValue = mrNone;
    InModalRun = true;
    setWindowModality(Qt::ApplicationModal);
    exec();
    InModalRun = false;
    // exec() can return without a result; that case answers mrCancel.
    if (ModalResultValue == mrNone)
        ModalResultValue = mrCancel;
    return ModalResultValue;
}

void TFormBase::SetModalResult(TModalResult value) {
    ModalResultValue = value;
    // Outside a modal run the value is only stored. ModalEndPending keeps several results set
    // during one event from queueing several checks; the one queued check reads the latest value.
    if (value == mrNone || !InModalRun || ModalEndPending)
        return;
    // Checked once the current event is done, as a modal loop does: the handler that set the
    // result (a button's OnClick) may still take it back.
    ModalEndPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            ModalEndPending = false;
            // Does nothing if the run ended meanwhile or a handler set the result back to mrNone.
            if (!InModalRun || ModalResultValue == mrNone)
                return;
            if (!CloseQuery()) {
                // A refused close clears the result, so a later SetModalResult can try again.
                ModalResultValue = mrNone;
                return;
            }
            // done() hides the window without a close event, so CloseQuery is not run a second
            // time.
            QDialog::done(ModalResultValue);
        },
        Qt::QueuedConnection);
}

TFormBase* TFormBase::MainForm() {
    return MainFormInstance.data();
}

void TFormBase::SetMainForm(TFormBase* form) {
    MainFormInstance = form;
}

void TFormBase::Loaded() {
    if (TConfigFile* file = ConfigFile())
        RestorePlacement(*file);
}

void TFormBase::DoCreate() {
    const TZuApp& settings = AppSettings();
    // Not relative: the controls are still at scale 1, so the stored scale is itself the factor.
    Rescale(settings.ScaleM, settings.ScaleD, false);
    FormCreate();
}

void TFormBase::FormCreate() {
    if (OnCreate)
        OnCreate();
}

bool TFormBase::CloseQuery() {
    const bool result = OnCloseQuery ? OnCloseQuery() : true;
    // Saved even when OnCloseQuery refuses, so a window kept open has written its placement as
    // well.
    if (TConfigFile* file = ConfigFile())
        SavePlacement(*file);
    return result;
}

void TFormBase::LanguageChanged(void* /*sender*/) {
    TUpdateLockScope lock(*this, true);
    ApplyLanguage();
}

void TFormBase::showEvent(QShowEvent* event) {
    // A window shown with show() is still placed, scaled and given its texts before it first
    // appears.
    FinishCreation();
    QDialog::showEvent(event);
}

void TFormBase::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // A close during ShowModal, from the frame or from reject(), ends exec() with the current
    // result or mrCancel.
    if (InModalRun) {
        if (ModalResultValue == mrNone)
            ModalResultValue = mrCancel;
        QDialog::done(ModalResultValue);
    }
}

void TFormBase::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the window's default and cancel buttons (DialogKeys), never to
    // the dialog's own accept and reject.
    QWidget::keyPressEvent(event);
}

void TFormBase::reject() {
    // Any call to reject() goes through close(), so CloseQuery and the placement save still run.
    close();
}

} // namespace kelvamor
