/*
 * Holds the console's field-check expectations as one shared table. Each case names the button
 * pressed, the text in the speed, force, MAX, MIN and board fields, the message boxes expected in
 * order, and the frame expected on the line. Cases builds the table on its first call, and AddRows
 * turns it into QTest data rows so that several suites can feed the same cases to data-driven
 * tests. The message strings must match what the console shows, character for character.
 */
#include "support/FieldChecks.h"

#include "console/ControlIds.h"
#include "support/Bytes.h"
#include "vectors/ExampleFrames.h"

#include <QTest>

#include <cstring>

namespace fieldchecks {

const QString kSpeedMessage = QStringLiteral("速度输入有误，请重新输入（有效数据范围：1至1000）!!!");
const QString kForceMessage = QStringLiteral("力控阈值输入有误，请重新输入（有效数据范围：0至1000）!!!");
const QString kMaxMessage = QStringLiteral("张口MAX输入有误，请重新输入（有效数据范围：-800至12600）!!!");
const QString kMinMessage = QStringLiteral("张口MIN输入有误，请重新输入（有效数据范围：-800至12600）!!!");
const QString kMinMaxMessage = QStringLiteral("张口MIN超过MAX，请重新输入确保MAX值大于MIN值!!!");
const QString kInvalidId = QStringLiteral("ID号输入异常，将使用默认值!!!");
const QString kBroadcast = QStringLiteral("将使用广播地址!!!");

namespace {

using namespace console;

// Looks up a frame by name among the command examples. A name that is not there ends the run with
// qFatal, rather than yielding an empty frame that would read as "nothing sent".
QByteArray Example(const char* name)
{
    for (const auto& example : vectors::CommandExamples()) {
        if (std::strcmp(example.name, name) == 0)
            return QByteArray(reinterpret_cast<const char*>(example.frame.data()),
                              static_cast<qsizetype>(example.frame.size()));
    }
    qFatal("no example frame %s", name);
}

}  // namespace

// The static vector is built only once, so every suite and every call see the same cases. `none`
// is an empty array and marks a press that the checks stop.
const std::vector<Case>& Cases()
{
    const QByteArray none;
    // A press stops at the first failing check, so each bad case expects exactly one message and
    // no frame. For example, with speed "0" and force "2000" only the force message is expected.
    // The address is checked after the values and only warns: board "abc" with speed "1" still
    // sends its frame. The value "4294967796" is 2^32 + 500, so a parse that truncated to 32 bits
    // would accept it as 500.
    static const std::vector<Case> cases = {
        {"speed 1 accepted", IDC_RELEASE, "1", "", "", "", "1", {}, Bytes({0xEB, 0x90, 1, 3, 0x11, 1, 0, 0x16})},
        {"speed 1000 accepted", IDC_RELEASE, "1000", "", "", "", "1", {},
         Bytes({0xEB, 0x90, 1, 3, 0x11, 0xE8, 0x03, 0x00})},
        {"speed 0", IDC_RELEASE, "0", "", "", "", "1", {kSpeedMessage}, none},
        {"speed 1001", IDC_RELEASE, "1001", "", "", "", "1", {kSpeedMessage}, none},
        {"speed -5", IDC_RELEASE, "-5", "", "", "", "1", {kSpeedMessage}, none},
        {"speed empty", IDC_RELEASE, "", "", "", "", "1", {kSpeedMessage}, none},
        {"speed beyond 32 bits does not wrap", IDC_RELEASE, "99999999999", "", "", "", "1", {kSpeedMessage}, none},
        {"speed 4294967796 does not wrap to 500", IDC_RELEASE, "4294967796", "", "", "", "1", {kSpeedMessage}, none},
        {"speed 500rpm reads 500", IDC_RELEASE, "500rpm", "", "", "", "1", {}, Example("release 500")},
        {"force abc reads 0 and is sent", IDC_GRAB, "500", "abc", "", "", "1", {},
         Bytes({0xEB, 0x90, 1, 5, 0x10, 0xF4, 0x01, 0, 0, 0x0B})},
        {"force 1000 accepted", IDC_GRAB_HOLD, "500", "1000", "", "", "1", {},
         Bytes({0xEB, 0x90, 1, 5, 0x18, 0xF4, 0x01, 0xE8, 0x03, 0xFE})},
        {"force -1", IDC_GRAB, "500", "-1", "", "", "1", {kForceMessage}, none},
        {"force 1001", IDC_GRAB_HOLD, "500", "1001", "", "", "1", {kForceMessage}, none},
        {"both grab fields bad: only force", IDC_GRAB, "0", "2000", "", "", "1", {kForceMessage}, none},
        {"grab with a bad speed", IDC_GRAB, "0", "200", "", "", "1", {kSpeedMessage}, none},
        {"grab: force before speed", IDC_GRAB, "0", "1001", "", "", "1", {kForceMessage}, none},
        {"grab hold: speed after a good force", IDC_GRAB_HOLD, "1001", "0", "", "", "1", {kSpeedMessage}, none},
        // The opening is checked against -3000..13000, whatever its message says.
        {"MAX -3001", IDC_SET_OPENING, "", "", "-3001", "0", "1", {kMaxMessage}, none},
        {"MAX bad: MIN never read", IDC_SET_OPENING, "", "", "13001", "99999", "1", {kMaxMessage}, none},
        {"MAX before MIN", IDC_SET_OPENING, "", "", "13001", "-3001", "1", {kMaxMessage}, none},
        {"MIN 13001", IDC_SET_OPENING, "", "", "100", "13001", "1", {kMinMessage}, none},
        {"MIN out of range", IDC_SET_OPENING, "", "", "100", "-3001", "1", {kMinMessage}, none},
        {"MIN equal to MAX", IDC_SET_OPENING, "", "", "500", "500", "1", {kMinMaxMessage}, none},
        {"MIN not below MAX", IDC_SET_OPENING, "", "", "100", "100", "1", {kMinMaxMessage}, none},
        {"both empty read 0 and 0", IDC_SET_OPENING, "", "", "", "", "1", {kMinMaxMessage}, none},
        {"MAX 100, MIN -100", IDC_SET_OPENING, "", "", "100", "-100", "1", {},
         Bytes({0xEB, 0x90, 1, 5, 0x12, 100, 0, 0x9C, 0xFF, 0x17})},
        {"values first, then the address", IDC_RELEASE, "0", "", "", "", "abc", {kSpeedMessage}, none},
        {"good values, bad address: warned and sent", IDC_RELEASE, "1", "", "", "", "abc", {kInvalidId},
         Bytes({0xEB, 0x90, 1, 3, 0x11, 1, 0, 0x16})},
        {"no values to check", IDC_ZERO_CAL, "0", "-1", "", "", "2", {}, Bytes({0xEB, 0x90, 2, 1, 0x40, 0x43})},
    };
    return cases;
}

// The column names and types here must match what the test functions fetch. newRow uses each
// case's name as the row tag.
void AddRows()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("force");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("frame");
    for (const Case& c : Cases())
        QTest::newRow(c.name) << c.button << c.speed << c.force << c.max << c.min << c.board << c.messages << c.frame;
}

}  // namespace fieldchecks
