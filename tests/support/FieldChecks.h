#pragma once
// The console's field checks as one table of cases, for every suite that
// presses the command buttons: the button, what the fields hold, the
// messages the press shows and the frame it sends (none when the checks
// stop it).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace fieldchecks {

extern const QString kSpeedMessage;
extern const QString kForceMessage;
extern const QString kMaxMessage;
extern const QString kMinMessage;
extern const QString kMinMaxMessage;
extern const QString kInvalidId;
extern const QString kBroadcast;

struct Case {
    const char* name;
    int button;
    QString speed;
    QString force;
    QString max;
    QString min;
    QString board;
    QStringList messages;
    QByteArray frame;  // empty when nothing is sent
};

const std::vector<Case>& Cases();

// The table as QTest data: columns "button", "speed", "force", "max",
// "min", "board", "messages" and "frame", one row a case.
void AddRows();

}  // namespace fieldchecks
