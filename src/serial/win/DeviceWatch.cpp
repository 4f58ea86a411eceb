// Windows tells of new ports through window messages, which this program
// does not watch: the port list is read anew each time the operator opens it.

#include "serial/DeviceWatch.h"

namespace serial {

struct DeviceWatch::Source {};

DeviceWatch::DeviceWatch(QObject* parent) : QObject(parent) {}

DeviceWatch::~DeviceWatch() = default;

}  // namespace serial
