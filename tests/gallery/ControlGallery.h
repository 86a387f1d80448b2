#pragma once

#include "app/base/FormBase.h"

#include <vector>

namespace kelvamor {

class TWideButton;
class TWideCheckBox;
class TWideComboBox;
class TWideLabel;
class TWidePaintBox;
class TWidePanel;
class TWideProgressBar;

// A developer's window that shows every control of the library with Cyrillic, Greek, Japanese and
// emoji captions, laid out in code for scale 1 through Scale and ScaledSpacing with measured
// captions, as the program's windows are. Tests and the screenshot script use it.
class TFormControlGallery : public TFormBase {
    Q_OBJECT
public:
    explicit TFormControlGallery(QWidget* owner = nullptr);

    void ApplyLanguage() override;

    std::vector<TWideLabel*> FieldLabels;
    std::vector<TWideComboBox*> Combos;
    std::vector<TWideButton*> Buttons;
    std::vector<TWideCheckBox*> CheckBoxes;
    TWideLabel* LabelParagraph;
    TWideLabel* LabelRight;
    TWideLabel* LabelDisabled;
    TWidePanel* PanelCaption;
    TWidePanel* PanelProgress;
    TWideProgressBar* ProgressBar;
    TWidePaintBox* PaintBox;

private:
    void LayoutControls();
};

} // namespace kelvamor
