#pragma once
// The console's own window menu (the title-bar menu that the window manager
// owns on Linux): the standard entries, each a system command, and what the
// console appends to it. Every choice is handed on as a system command id.

#include <QMenu>
#include <QObject>

class QWidget;

// Standard system command ids.
inline constexpr unsigned SC_MOVE = 0xF010;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned SC_RESTORE = 0xF120;

class SystemMenu : public QObject {
    Q_OBJECT

public:
    explicit SystemMenu(QWidget* window);

    void AppendSeparator();
    void AppendItem(unsigned id, const QString& text);

    // Opens the menu at `globalPos`, with the entries that do not apply to
    // the window's state greyed out.
    void Popup(const QPoint& globalPos);
    QMenu& menu() { return m_menu; }

signals:
    void Command(unsigned id);

private:
    void UpdateEntries();

    QWidget* m_window;
    QMenu m_menu;
};
