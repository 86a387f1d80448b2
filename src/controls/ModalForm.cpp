/*
 * Looks up a control's window as a TModalForm through dynamic_cast.
 */
#include "controls/ModalForm.h"

#include <QWidget>

namespace kelvamor {

TModalForm* ParentModalForm(QWidget* control) {
    return control ? dynamic_cast<TModalForm*>(control->window()) : nullptr;
}

} // namespace kelvamor
