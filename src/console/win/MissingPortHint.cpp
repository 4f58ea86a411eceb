/*
 * Returns a fixed Chinese hint that points to Device Manager's port list and asks the user to
 * check that the adapter is plugged in.
 */
#include "console/MissingPortHint.h"

namespace console {

QString MissingPortHint()
{
    return QStringLiteral("该串口不存在。请在设备管理器的“端口 (COM 和 LPT)”中查看适配器的串口号，"
                          "并确认适配器已插好。");
}

}  // namespace console
