#pragma once
// The console's own window menu (the title-bar menu that the window manager
// owns on Linux): the standard entries, each a system command, and what the
// console appends to it. Every choice is handed on as a system command id.
//
// Alt+Space opens it from anywhere in the window. The key never reaches the
// focused control, whichever window is active at that moment, so that the
// space bar cannot press a button (the exit button ends the console).

#include <QMenu>
#include <QObject>

class QAction;
class QWidget;

namespace console {

class NativeWindowMenu;

// Standard system command ids.
inline constexpr unsigned SC_MOVE = 0xF010;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned SC_RESTORE = 0xF120;

// The command a system command id names: its low four bits are the
// platform's own and say nothing about which command it is.
constexpr unsigned SystemCommandOf(unsigned nID)
{
    return nID & 0xFFF0;
}

class SystemMenu : public QObject {
    Q_OBJECT

public:
    explicit SystemMenu(QWidget* window);

    // Entries appended go before the trailing entries, if there are any.
    void AppendSeparator();
    void AppendItem(unsigned id, const QString& text);
    // An entry for a mode that is on or off (shown with a check mark, off at
    // first) that stays at the end of the menu, whatever is appended later.
    void AppendTrailingCheckItem(unsigned id, const QString& text);
    void SetChecked(unsigned id, bool checked);
    QAction* Item(unsigned id) const;

    // Opens the menu at `globalPos`, with the entries that do not apply to
    // the window's state greyed out.
    void Popup(const QPoint& globalPos);
    QMenu& menu() { return m_menu; }

    // A message of the system for the window (QWidget::nativeEvent): true
    // when it was a choice of one of these entries in the system's own window
    // menu (console/NativeWindowMenu.h), carried out.
    bool TakeNativeMessage(const QByteArray& type, void* message, qintptr* result);

signals:
    void Command(unsigned id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(unsigned id, const QString& text);
    void UpdateEntries();

    QWidget* m_window;
    QMenu m_menu;
    QAction* m_firstTrailing = nullptr;
    NativeWindowMenu* m_native = nullptr;
};

}  // namespace console
