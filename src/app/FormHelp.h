#pragma once

#include <memory>

#include "app/base/FormBase.h"
#include "controls/VirtualStringTree.h"

class QResizeEvent;

namespace kelvamor {

class TWideButton;
class TWideStringList;

// The help window: the current language's help file line by line in the fixed-pitch font, above
// a Close button. Modal and resizable; no row can be focused or selected, the list only scrolls.
// A language change while it is open shows the other language's help file.
class TFormHelp : public TFormBase {
    Q_OBJECT
public:
    explicit TFormHelp(QWidget* owner = nullptr);
    ~TFormHelp() override;

    void ApplyLanguage() override;

    TWideButton* ButtonClose = nullptr;
    TVirtualStringTree* ListHelp = nullptr;

    // The lines shown (for tests).
    const TWideStringList* Lines() const { return HelpLines.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ButtonCloseClick();
    void FormResize();
    void ListHelpGetText(PVirtualNode node, QString& text) const;

    std::unique_ptr<TWideStringList> HelpLines;
};

// Help → Contents: creates the help window, shows it modally and frees it.
void ShowHelpWindow(QWidget* owner);

} // namespace kelvamor
