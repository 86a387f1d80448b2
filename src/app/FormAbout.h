#pragma once

#include <memory>

#include "app/base/FormBase.h"
#include "controls/VirtualStringTree.h"

class QResizeEvent;

namespace kelvamor {

class TLabyrinth;
class TQTimer;
class TVirtualStringList;
class TWideButton;
class TWideLabel;
class TWidePageControl;
class TWidePaintBox;
class TWidePanel;
class TWideStringList;
class TWideTabSheet;

// The About window: four pages built in code. About: the fact list, an information text and the
// Web site and Mail buttons; History and Thanks: the current language's text files line by line;
// Labyrinth: the self-running walk, advanced by a 55 ms timer only while its page is shown.
// Enter and Escape close it.
class TFormAbout : public TFormBase {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner = nullptr);
    ~TFormAbout() override;

    void ApplyLanguage() override;
    // Loads the history and thanks files of the current language; a missing file leaves its list
    // as it was.
    void LoadLists();

    // The labyrinth's timer tick: one step and a repaint while the Labyrinth page is shown.
    void TimerTimer();

    std::unique_ptr<TLabyrinth> Labyrinth;
    std::unique_ptr<TWideStringList> HistoryLines;
    std::unique_ptr<TWideStringList> ThanksLines;
    TWideButton* ButtonClose = nullptr;
    TWidePageControl* Pages = nullptr;
    TWideTabSheet* SheetAbout = nullptr;
    TWideTabSheet* SheetThanks = nullptr;
    TWideTabSheet* SheetHistory = nullptr;
    TQTimer* Timer = nullptr;
    TVirtualStringTree* ListHistory = nullptr;
    TVirtualStringTree* ListThanks = nullptr;
    TWideTabSheet* SheetLabyrinth = nullptr;
    TWidePaintBox* PaintBoxLabyrinth = nullptr;
    TVirtualStringList* ListAbout = nullptr;
    TWidePanel* PanelInfo = nullptr;
    TWideLabel* LabelInfo = nullptr;
    TWideButton* ButtonWebSite = nullptr;
    TWideButton* ButtonMail = nullptr;

protected:
    void DoCreate() override;
    void FormCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void AddAboutRow(const QString& caption, const QString& value);
    void FitCaptionColumn();
    void PaintBoxLabyrinthPaint();

    bool ResizeHandlerSet = false;
};

// Help → About: creates the About window, loads its lists, shows it modally and frees it.
void ShowAboutWindow(QWidget* owner);

} // namespace kelvamor
