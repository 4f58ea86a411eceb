/*
 * Maps string ids to the console's texts; unknown ids give empty strings.
 */
#include "console/StringTable.h"

#include "console/ControlIds.h"

QString LoadString(int id)
{
    switch (id) {
    case IDS_ABOUTBOX:
        return QStringLiteral("关于 Varnex(&A)...");
    default:
        return QString();
    }
}
