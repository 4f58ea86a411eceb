#pragma once
// Building a dialog's widgets from its template: each control placed at its
// position in dialog units, turned into pixels from the dialog font.

#include "console/DialogTemplate.h"

#include <QHash>
#include <QIcon>

class QDialog;
class QWidget;

namespace console {

class DialogControls {
public:
    QWidget* Item(int id) const { return m_byId.value(id, nullptr); }
    template <typename T>
    T* ItemAs(int id) const
    {
        return qobject_cast<T*>(Item(id));
    }

private:
    friend DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& layout, const QIcon& icon);
    QHash<int, QWidget*> m_byId;
};

// Sets the dialog's caption, font and fixed size and creates its controls in
// template order, which is also the tab order. Labels, group boxes and the
// icon are not reachable by id.
DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& layout, const QIcon& icon);

}  // namespace console
