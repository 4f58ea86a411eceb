#pragma once
// The About box: the console's icon, name and version, and an OK button.

#include <QDialog>

namespace console {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace console
