// The console window: its controls and where they stand, the start state,
// and how it ends (only through the exit button).

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "console/DialogTemplate.h"
#include "console/DialogUnits.h"
#include "console/LogPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace console;

// Each test builds its own ConsoleHarness and reaches the controls through GetDlgItem by the
// template's ids. The dialog is shown only where focus, activation or key handling is checked.
class ConsoleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlStandsWhereTheTemplatePutsIt()
    {
        ConsoleHarness h;
        const DialogUnits units(h.dlg().font());
        int placed = 0;
        // Labels share IDC_STATIC, so they cannot be told apart by id, and the serial control is
        // passed over as well. Every other record must resolve to a widget at the template's
        // position, and to its size too unless it is a combo box.
        for (const ControlRecord& record : MainDialogTemplate().controls) {
            QWidget* item = h.dlg().GetDlgItem(record.id);
            if (record.id == IDC_STATIC || record.kind == ControlKind::SerialControl)
                continue;
            QVERIFY2(item, qPrintable(QString::number(record.id)));
            const QRect expected = units.ToPixels(record.x, record.y, record.w, record.h);
            QCOMPARE(item->pos(), expected.topLeft());
            if (record.kind != ControlKind::ComboBox)
                QCOMPARE(item->size(), expected.size());
            ++placed;
        }
        // The 25 placed here and the 11 records skipped above make the 36 counted below.
        QCOMPARE(placed, 25);
        // Every control of the template is there, labels and frame included.
        QCOMPARE(int(MainDialogTemplate().controls.size()), 36);
        // 607 by 261 dialog units. With the UMing metrics checked further down, this comes to 911
        // by 392 pixels.
        QCOMPARE(h.dlg().size(), units.ToPixels(0, 0, 607, 261).size());
        QCOMPARE(h.dlg().windowTitle(), QStringLiteral("Varnex上位机软件"));
    }

    void dialogUnitsFollowTheFont()
    {
        QFont font = DialogFont();
        const DialogUnits units(font);
        QVERIFY(units.baseX() > 0 && units.baseY() > 0);
        // Four horizontal units are one average character, eight vertical
        // units one line.
        QCOMPARE(units.ToPixels(4, 8, 0, 0).topLeft(), QPoint(units.baseX(), units.baseY()));
        // Horizontal units convert as (units × baseX + 2) / 4, which rounds to the nearest pixel.
        // With baseX 6, 607 units give (3642 + 2) / 4 = 911.
        QCOMPARE(units.ToPixels(0, 0, 607, 0).width(), (607 * units.baseX() + 2) / 4);
    }

    void dialogFontIsASongFaceWhereOneIsInstalled()
    {
        // AR PL UMing (Debian's fonts-arphic-uming) stands in for 宋体; a Hei
        // face is only the fallback where no Song face is installed.
        QStringList songFaces;
        // Collects every installed family that counts as a Song face here. The font the dialog
        // resolves to must be one of them.
        for (const QString& family : QFontDatabase::families()) {
            if (family.startsWith(QLatin1String("AR PL UMing")) || family == QLatin1String("SimSun")
                || family == QLatin1String("Noto Serif CJK SC"))
                songFaces.append(family);
        }
        if (songFaces.isEmpty())
            QSKIP("no Song face is installed");
        const QString resolved = QFontInfo(DialogFont()).family();
        QVERIFY2(songFaces.contains(resolved), qPrintable(resolved + " of " + songFaces.join(", ")));
        // The pixel sizes below hold only for the UMing metrics, so another Song face ends the
        // test after the family check.
        if (!resolved.startsWith(QLatin1String("AR PL UMing")))
            return;
        // With it the dialog has the size it has at home.
        const DialogUnits units(DialogFont());
        QCOMPARE(units.baseX(), 6);
        QCOMPARE(units.baseY(), 12);
        ConsoleHarness h;
        // 911 is 607 units at baseX 6, as worked above. 392 is 261 units at baseY 12: 261 × 12 / 8
        // = 391.5, shown as 392.
        QCOMPARE(h.dlg().size(), QSize(911, 392));
    }

    void startsInItsDefaultState()
    {
        ConsoleHarness h;
        QCOMPARE(h.Text(IDC_BOARD_ID), QStringLiteral("1"));
        QCOMPARE(h.Text(IDC_SPEED), QStringLiteral("500"));
        QCOMPARE(h.Text(IDC_FORCE_LIMIT), QStringLiteral("200"));
        for (int id : {IDC_STRAIN, IDC_OPEN_MAX, IDC_OPEN_MIN, IDC_OPENING, IDC_STRAIN_LIMIT, IDC_RX_LOG})
            QVERIFY2(h.Text(id).isEmpty(), qPrintable(QString::number(id)));
        QCOMPARE(qobject_cast<QCheckBox*>(h.dlg().GetDlgItem(IDC_HEX_DISPLAY))->checkState(), Qt::Unchecked);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QCOMPARE(h.Text(IDC_DISPLAY), QStringLiteral("显示打开"));
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("打开周期状态"));
        QVERIFY(h.link().openDevice().isEmpty());
        QVERIFY(!h.dlg().isPolling());
        // The link starts with -1 as its board id, before any port is opened.
        QCOMPARE(h.link().boardId(), -1);

        QPushButton* exit = qobject_cast<QPushButton*>(h.dlg().GetDlgItem(IDOK));
        QCOMPARE(exit->text(), QStringLiteral("软件推出"));
        QVERIFY(exit->isDefault());
        QWidget* cancel = h.dlg().GetDlgItem(IDCANCEL);
        QVERIFY(cancel->isHidden() && !cancel->isEnabled());

        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        // Once the dialog is active, focus starts on the exit button, which is also the default
        // button that Enter presses in the next test.
        QCOMPARE(QApplication::focusWidget(), exit);
    }

    void enterInAnyEditFieldEndsTheConsole_data()
    {
        QTest::addColumn<int>("field");
        for (int id : {IDC_BOARD_ID, IDC_SPEED, IDC_FORCE_LIMIT, IDC_STRAIN, IDC_OPEN_MAX, IDC_OPEN_MIN, IDC_OPENING,
                       IDC_STRAIN_LIMIT, IDC_RX_LOG})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void enterInAnyEditFieldEndsTheConsole()
    {
        QFETCH(int, field);
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        QWidget* edit = h.dlg().GetDlgItem(field);
        edit->setFocus();
        // Return in an edit field presses the default exit button, so the dialog is accepted and
        // hidden.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(h.dlg().result(), int(QDialog::Accepted));
        QVERIFY(!h.dlg().isVisible());
    }

    void escapeAndCloseAreRefused()
    {
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        QTest::keyClick(h.dlg().GetDlgItem(IDC_SPEED), Qt::Key_Escape);
        QVERIFY(h.dlg().isVisible());
        // close() returns false when the dialog turns the close event down, and the window stays
        // up.
        QVERIFY(!h.dlg().close());
        QVERIFY(h.dlg().isVisible());
    }

    void exitStopsPollingAndClosesThePort()
    {
        ConsoleHarness h;
        // OpenPort opens the harness's own pty, so the poll timer has a device to write to.
        h.OpenPort();
        h.Click(IDC_POLL);
        QVERIFY(h.dlg().isTimerRunning(TIMER_POLL));
        h.Click(IDOK);
        QVERIFY(!h.dlg().isTimerRunning(TIMER_POLL));
        QVERIFY(h.link().openDevice().isEmpty());
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QCOMPARE(h.dlg().result(), int(QDialog::Accepted));
        // Nothing more goes out once the console has ended.
        h.pty().Drain();
        QTest::qWait(450);
        QCOMPARE(h.pty().Drain(), QByteArray());
    }
};

QTEST_MAIN(ConsoleWindowTest)
#include "tst_console_window.moc"
