/*
 * Keeps a combo box's list of ports in step with the ports found, each entry carrying its facts as
 * its tooltip and the field's own tooltip following the port its text names. Fill lists the ports
 * and picks the first one. Update rebuilds the list under a signal blocker and puts back the text,
 * the picked name and the cursor, so listeners never see the rebuild as an edit. Both go through
 * List, which also widens the drop-down. The event filter announces a drop-down before the combo
 * opens it, so listeners can call Update first.
 */
#include "console/PortListField.h"

#include "serial/DevicePath.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace console {

namespace {

// Equal only when both lists have the same length and every entry matches field by field in the
// same order; a reordered list counts as changed.
bool SameListing(const QList<serial::PortEntry>& a, const QList<serial::PortEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.location == y.location && x.manufacturer == y.manufacturer
               && x.description == y.description && x.serialNumber == y.serialNumber && x.byIdPath == y.byIdPath
               && x.published == y.published;
    });
}

// F4 with any modifiers, or Alt with Up or Down.
bool OpensDropDown(const QKeyEvent& key)
{
    const bool alt = key.modifiers() & Qt::AltModifier;
    return key.key() == Qt::Key_F4 || (alt && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up));
}

}  // namespace

// Empty facts are left out; the device line is always last.
QString PortTooltip(const serial::PortEntry& port)
{
    QStringList lines;
    if (!port.manufacturer.isEmpty())
        lines << QStringLiteral("制造商：%1").arg(port.manufacturer);
    if (!port.description.isEmpty())
        lines << QStringLiteral("产品：%1").arg(port.description);
    if (!port.serialNumber.isEmpty())
        lines << QStringLiteral("序列号：%1").arg(port.serialNumber);
    if (!port.byIdPath.isEmpty())
        lines << port.byIdPath;
    if (port.published)
        lines << QStringLiteral("模拟器发布的串口：%1").arg(port.location);
    lines << QStringLiteral("设备：%1").arg(serial::RealDevicePath(port.location));
    return lines.join(QLatin1Char('\n'));
}

PortListField::PortListField(QComboBox* combo) : QObject(combo), m_combo(combo)
{
    m_combo->installEventFilter(this);
    connect(m_combo, &QComboBox::editTextChanged, this, &PortListField::ShowFieldTip);
}

void PortListField::Fill(const QList<serial::PortEntry>& ports)
{
    List(ports);
    // With no ports the text is emptied rather than kept; the tip is set explicitly because
    // setting the text may emit no change.
    if (m_ports.isEmpty())
        m_combo->setEditText(QString());
    else
        m_combo->setCurrentIndex(0);
    ShowFieldTip(m_combo->currentText());
}

void PortListField::Update(const QList<serial::PortEntry>& ports)
{
    // An unchanged listing returns before the combo is touched, so a repeated discovery leaves
    // text and cursor alone.
    if (SameListing(ports, m_ports))
        return;
    const QString text = m_combo->currentText();
    const int picked = m_combo->currentIndex();
    const QString pickedName = picked >= 0 ? m_combo->itemText(picked) : QString();
    QLineEdit* edit = m_combo->lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    {
        const QSignalBlocker quiet(m_combo);
        List(ports);
        // The picked entry is found again by name because its index may move: ttyUSB1 picked at 1
        // and now listed at 0 is picked at 0, and if it is gone nothing is picked. The text is set
        // afterwards because picking replaces it.
        m_combo->setCurrentIndex(pickedName.isEmpty() ? -1 : m_combo->findText(pickedName, Qt::MatchExactly));
        m_combo->setEditText(text);
        if (edit)
            edit->setCursorPosition(cursor);
    }
    ShowFieldTip(text);
}

void PortListField::List(const QList<serial::PortEntry>& ports)
{
    m_ports = ports;
    m_combo->clear();
    for (const serial::PortEntry& port : m_ports) {
        m_combo->addItem(port.name);
        m_combo->setItemData(m_combo->count() - 1, PortTooltip(port), Qt::ToolTipRole);
    }
    FitDropDown();
}

// The field keeps its place and width in the dialog; its drop-down list is
// made as wide as its longest name needs, so that no name is cut short.
void PortListField::FitDropDown()
{
    QAbstractItemView* view = m_combo->view();
    // An empty list needs no width, so the minimum goes back to 0; otherwise room for both frame
    // edges and a scroll bar is added to the widest name.
    const int names = m_combo->count() > 0 ? view->sizeHintForColumn(0) : 0;
    const int edges = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(names > 0 ? names + edges : 0);
}

std::optional<serial::PortEntry> PortListField::EntryFor(const QString& text) const
{
    const QString name = text.trimmed();
    for (const serial::PortEntry& port : m_ports) {
        // A blank text matches nothing, not even a port with an empty by-id path; the first match
        // in list order wins.
        if (!name.isEmpty() && (port.name == name || port.location == name || port.byIdPath == name))
            return port;
    }
    return std::nullopt;
}

void PortListField::ShowFieldTip(const QString& text)
{
    const auto port = EntryFor(text);
    m_combo->setToolTip(port ? PortTooltip(*port) : QString());
}

bool PortListField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool key = event->type() == QEvent::KeyPress && OpensDropDown(*static_cast<QKeyEvent*>(event));
        if (press || key)
            emit AboutToDropDown();
    }
    // The event is passed on, not eaten: the combo still opens its list after the signal.
    return QObject::eventFilter(watched, event);
}

}  // namespace console
