#pragma once
// The port field's list: the ports found, each with what is known about it
// as its tooltip, kept up to date without ever changing what the operator
// typed or picked.

#include "serial/PortDiscovery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QComboBox;

namespace console {

class PortListField : public QObject {
    Q_OBJECT

public:
    explicit PortListField(QComboBox* combo);

    // Lists `ports` with the first one picked, as at the console's start.
    void Fill(const QList<serial::PortEntry>& ports);
    // Lists `ports` instead of what is listed, keeping the field's text and
    // the picked entry (when it is still there).
    void Update(const QList<serial::PortEntry>& ports);

    const QList<serial::PortEntry>& ports() const { return m_ports; }
    // The listed port that `text` names: by its name, its device path or its
    // by-id path.
    std::optional<serial::PortEntry> EntryFor(const QString& text) const;

signals:
    // The operator is about to see the list: it should be current.
    void AboutToDropDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void List(const QList<serial::PortEntry>& ports);
    void FitDropDown();
    void ShowFieldTip(const QString& text);

    QComboBox* m_combo;
    QList<serial::PortEntry> m_ports;
};

// What is known about a port, one line a fact.
QString PortTooltip(const serial::PortEntry& port);

}  // namespace console
