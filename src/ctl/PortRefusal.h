#pragma once
// Why a port could not be opened, in words a technician can act on.

#include <QSerialPort>
#include <QString>

namespace ctl {

QString DescribeRefusal(const QSerialPort& port, const QString& device);

}  // namespace ctl
