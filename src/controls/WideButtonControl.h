#pragma once

#include "controls/ControlScale.h"
#include "controls/DialogKeys.h"
#include "controls/WideCanvas.h"
#include "controls/WideControl.h"

#include <QKeySequence>

#include <algorithm>

namespace kelvamor {

// The common base of the push button and the check box: a Qt button class with a UTF-16 caption
// whose "&" accelerator the window's Alt+key dispatch serves (Qt's own mnemonic shortcut is left
// out, so that every accelerator follows one rule).
template <class QtButton> class TWideButtonControl : public TWideWinControl<QtButton>, public TDialogKeyTarget {
public:
    explicit TWideButtonControl(QWidget* parent = nullptr) : TWideWinControl<QtButton>(parent) {
        this->setFocusPolicy(Qt::StrongFocus);
    }

    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool /*value*/) {}

    // The larger of the minimum width at the user's scale and the caption's width in the
    // control's font plus twice the scaled spacing: a button that fits its translated caption.
    int PreferredWidth(int minimumWidth) const {
        TMeasureCanvas measure(this->font());
        const int captionWidth = WideCanvasTextWidth(measure.Canvas(), this->Caption());
        return std::max(ControlScale(minimumWidth), captionWidth + 2 * ControlScaledSpacing());
    }

    QString WindowText() const override { return this->text(); }
    void SetWindowText(const QString& text) override {
        this->setText(text);
        this->setShortcut(QKeySequence());
    }
};

} // namespace kelvamor
