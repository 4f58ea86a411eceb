/*
 * Shows a request as a blocking box whose icon follows its style, with one default accept button,
 * returning only once the operator dismisses it.
 */
#include "ui/MessagePresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace ui {

void ModalMessagePresenter::Show(QWidget* owner, const BoxRequest& request)
{
    // Notice keeps no icon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (request.style == BoxStyle::Warning)
        icon = QMessageBox::Warning;
    else if (request.style == BoxStyle::Stop)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, request.title, request.text, QMessageBox::NoButton, owner);
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box.exec();
}

}  // namespace ui
