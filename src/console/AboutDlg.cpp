#include "AboutDlg.h"

#include "ControlIds.h"
#include "DialogBuilder.h"
#include "VarnexIcon.h"

#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const DialogControls controls = BuildDialog(*this, AboutDialogTemplate(), VarnexIcon());
    setWindowIcon(VarnexIcon());
    connect(controls.ItemAs<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
}
