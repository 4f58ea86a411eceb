// varnexctl: the gripper from scripts and test benches.

#include "ctl/CtlMain.h"
#include "ctl/StandardStreams.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    ctl::HoldStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnexctl"));
    return ctl::RunCtl(QCoreApplication::arguments());
}
