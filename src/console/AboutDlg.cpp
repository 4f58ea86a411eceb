/*
 * Builds the About box from AboutDialogTemplate, sets the window icon, and makes the OK button
 * accept the dialog.
 */
#include "console/AboutDlg.h"

#include "console/ControlIds.h"
#include "console/DialogBuilder.h"
#include "ui/VarnexIcon.h"

#include <QPushButton>

namespace console {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const DialogControls controls = BuildDialog(*this, AboutDialogTemplate(), ui::VarnexIcon());
    setWindowIcon(ui::VarnexIcon());
    connect(controls.ItemAs<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace console
