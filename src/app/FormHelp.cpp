#include "app/FormHelp.h"

#include <QResizeEvent>

#include <algorithm>

#include "app/AuthorLinks.h"
#include "app/LanguageTextFile.h"
#include "app/base/AppSettings.h"
#include "app/base/LangText.h"
#include "app/base/ScreenBounds.h"
#include "controls/AccelChars.h"
#include "controls/WideButton.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/WideStringList.h"

namespace kelvamor {

TFormHelp::TFormHelp(QWidget* owner) : TFormBase(owner) {
    setObjectName(QStringLiteral("FormHelp"));
    // A sizeable window keeps its size when it is scaled: it starts at the designed size (600 x 440
    // at scale 1) taken to the user's scale, within the work area; the user's last size replaces it.
    const QRect area = WorkArea();
    resize(std::min(AppSettings().Scale(600), area.width()), std::min(AppSettings().Scale(440), area.height()));
    setMinimumSize(320, 200);
    SetPosition(poScreenCenter);

    ListHelp = new TVirtualStringTree(this);
    ListHelp->setObjectName(QStringLiteral("ListHelp"));
    ListHelp->SetColumnCount(0);
    ListHelp->SetHeaderVisible(false);
    ListHelp->setRootIsDecorated(false);
    ListHelp->setUniformRowHeights(true);
    ListHelp->OnGetText.Connect(
        this, [this](TVirtualStringTree*, PVirtualNode node, int, QString& text) { ListHelpGetText(node, text); });
    // No row can be focused or selected: the list only scrolls.
    ListHelp->OnFocusChanging.Connect(
        this, [](TVirtualStringTree*, PVirtualNode, PVirtualNode, int, int, bool& allowed) { allowed = false; });
    ListHelp->setSelectionMode(QAbstractItemView::NoSelection);

    ButtonClose = new TWideButton(this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->resize(100, 25);
    ButtonClose->SetDefault(true);
    ButtonClose->SetCancel(true);
    ButtonClose->OnClick.Connect(this, [this] { ButtonCloseClick(); });

    setTabOrder(ListHelp, ButtonClose);
    FormResize();
}

TFormHelp::~TFormHelp() = default;

void TFormHelp::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    SetCaption(LangText(u"SFormHelp"));
    ButtonClose->SetCaption(LangText(u"SButtonClose"));
    ListHelp->setFont(AppSettings().FixedFont);
    ListHelp->setAccessibleName(StripAccelChars(LangText(u"SFormHelp")));
    if (!HelpLines) {
        HelpLines = std::make_unique<TWideStringList>();
    }
    const TLanguageManager* manager = LanguageManager();
    const std::u16string helpFile =
        manager && manager->CurrentIndex() >= 0 ? manager->CurrentLanguage().HelpFile : std::u16string();
    ListHelp->SetRootNodeCount(0);
    if (LoadCurrentLanguageTextFile(helpFile, *HelpLines))
        ShowAuthorLinks(*HelpLines);
    else
        HelpLines->Clear();
    ListHelp->SetRootNodeCount(static_cast<unsigned>(HelpLines->GetCount()));
    SetBorderStyle(bsSizeable);
}

void TFormHelp::ListHelpGetText(PVirtualNode node, QString& text) const {
    if (HelpLines && node) {
        text = QString::fromStdU16String(HelpLines->Get(static_cast<int>(node->Index())));
    }
}

void TFormHelp::ButtonCloseClick() {
    close();
}

void TFormHelp::resizeEvent(QResizeEvent* event) {
    TFormBase::resizeEvent(event);
    FormResize();
}

void TFormHelp::FormResize() {
    if (!ListHelp || !ButtonClose) {
        return;
    }
    const int s = AppSettings().ScaledSpacing();
    const int w = width();
    const int h = height();
    ListHelp->setGeometry(s, s, w - 2 * s, h - 3 * s - ButtonClose->height());
    ButtonClose->move(w - s - ButtonClose->width(), h - s - ButtonClose->height());
}

void ShowHelpWindow(QWidget* owner) {
    std::unique_ptr<TFormHelp> form(TFormBase::CreateWithoutResource<TFormHelp>(owner));
    form->ShowModal();
}

} // namespace kelvamor
