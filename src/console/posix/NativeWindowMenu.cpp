/*
 * Gives the window no native menu entries: the object only becomes the window's child, and
 * TakeMessage handles no message.
 */
#include "console/NativeWindowMenu.h"

#include <QWidget>

namespace console {

struct NativeWindowMenu::Native {};

NativeWindowMenu::NativeWindowMenu(SystemMenu&, QWidget* window) : QObject(window) {}

NativeWindowMenu::~NativeWindowMenu() = default;

bool NativeWindowMenu::TakeMessage(const QByteArray&, void*, qintptr*)
{
    return false;
}

}  // namespace console
