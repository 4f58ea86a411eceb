#pragma once
// The window menu the system itself draws for the console's window, where a
// program can add to it: on Windows, Alt+Space and the title bar's icon open
// it (Qt opens it itself for Alt+Space there), so it carries the entries the
// console appends to its own menu, and choosing one of them is that entry's
// command. Linux window managers draw menus of their own that take no
// entries: there the console's own menu (SystemMenu) is the window menu.

#include <QObject>

#include <memory>

class QWidget;

namespace console {

class SystemMenu;

class NativeWindowMenu : public QObject {
    Q_OBJECT

public:
    NativeWindowMenu(SystemMenu& menu, QWidget* window);
    ~NativeWindowMenu() override;

    // A message of the system for the window (QWidget::nativeEvent): true
    // when it was the choice of one of the console's entries, carried out.
    bool TakeMessage(const QByteArray& type, void* message, qintptr* result);

private:
    // What the system's side holds; none where there is no such menu.
    struct Native;
    std::unique_ptr<Native> m_native;
};

}  // namespace console
