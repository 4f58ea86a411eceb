#include "Varnex.h"

#include "TrendAttachment.h"
#include "VarnexDlg.h"

CHostApp::CHostApp(int& argc, char** argv) : m_app(argc, argv)
{
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QApplication::setDesktopFileName(QStringLiteral("varnex"));
}

bool CHostApp::InitInstance()
{
    CMainDlg dlg;
    TrendAttachment trend(dlg);
    dlg.exec();
    return false;
}
