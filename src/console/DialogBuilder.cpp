/*
 * Turns a DialogTemplate into widgets on a QDialog. The dialog font is set first, DialogUnits
 * turns each control's place in dialog units into pixels from that font, and the controls are
 * created in template order. Each control with an id other than IDC_STATIC is filed by id for
 * later lookup.
 */
#include "console/DialogBuilder.h"

#include "console/ControlIds.h"
#include "console/DialogUnits.h"
#include "console/LogPane.h"
#include "console/PressButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace console {

namespace {

// Returns null for SerialControl, which BuildDialog then skips; captions are read as UTF-8.
QWidget* CreateControl(QDialog& dialog, const ControlRecord& record, const QIcon& icon)
{
    const QString caption = QString::fromUtf8(record.caption);
    switch (record.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(caption, &dialog);
        // The default button is the one that Enter presses in a QDialog.
        button->setDefault(record.isDefault);
        return button;
    }
    case ControlKind::PressButton:
        return new PressButton(caption, &dialog);
    case ControlKind::Edit:
        return new QLineEdit(&dialog);
    case ControlKind::LogPane:
        return new LogPane(&dialog);
    case ControlKind::CheckBox:
        return new QCheckBox(caption, &dialog);
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(&dialog);
        // Editable, but typed text is never added to the list; it stays only as the current text.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(caption, &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(caption, &dialog);
    case ControlKind::Icon: {
        auto* label = new QLabel(&dialog);
        // Always a 32×32 pixmap, whatever size the record gives.
        label->setPixmap(icon.pixmap(32, 32));
        return label;
    }
    case ControlKind::SerialControl:
        return nullptr;
    }
    return nullptr;
}

}  // namespace

DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& layout, const QIcon& icon)
{
    // The font is set before the units are computed, so pixel sizes follow the font that the
    // controls draw with.
    const QFont font = DialogFont();
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromUtf8(layout.caption));
    const DialogUnits units(font);
    // The fixed size is the template's width and height in dialog units, turned into pixels.
    dialog.setFixedSize(units.ToPixels(0, 0, layout.width, layout.height).size());

    DialogControls controls;
    for (const ControlRecord& record : layout.controls) {
        QWidget* widget = CreateControl(dialog, record, icon);
        if (!widget)
            continue;
        QRect place = units.ToPixels(record.x, record.y, record.w, record.h);
        // A drop-down list's height is its height when dropped down; closed,
        // it is as tall as its edit field.
        if (record.kind == ControlKind::ComboBox)
            place.setHeight(widget->sizeHint().height());
        widget->setGeometry(place);
        // Visibility and enabled state come from the record; the IDCANCEL record, for one, makes a
        // button that is hidden and disabled.
        widget->setVisible(record.visible);
        widget->setEnabled(record.enabled);
        // Group boxes frame the controls inside them and never cover them.
        if (record.kind == ControlKind::GroupBox)
            widget->lower();
        // IDC_STATIC (-1) is never filed. With a repeated id, QHash::insert keeps the later
        // control.
        if (record.id != IDC_STATIC)
            controls.m_byId.insert(record.id, widget);
    }
    return controls;
}

}  // namespace console
